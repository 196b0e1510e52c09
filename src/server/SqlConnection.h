// One connection to the games server's database, whichever engine holds it: statements with
// numbered parameters (?1, ?2, …) bound, never spliced, and rows read back as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace topple::server {

using SqlValue = std::variant<std::nullptr_t, long long, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

// What a statement reports when the database cannot be reached or refuses it.
enum class SqlFault { none, unavailable, conflict, other };

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;

    // The SQL engine's name ("sqlite" or "postgresql"), for the few statements that differ.
    virtual const char* dialect() const = 0;
    // Runs one statement with its parameters; the rows it returns go to `rows` when not null.
    // False, with fault() and error() saying why, when it failed.
    virtual bool exec(const std::string& sql, const std::vector<SqlValue>& params,
                      std::vector<SqlRow>* rows = nullptr) = 0;
    // A transaction that writes: taken at once on SQLite so that writers queue instead of failing.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // Whether the connection is still usable; a broken one is opened again by its pool.
    virtual bool healthy() = 0;

    SqlFault fault() const { return fault_; }
    const std::string& error() const { return error_; }

  protected:
    void failed(SqlFault fault, std::string error) {
        fault_ = fault;
        error_ = std::move(error);
    }
    void cleared() {
        fault_ = SqlFault::none;
        error_.clear();
    }

  private:
    SqlFault fault_ = SqlFault::none;
    std::string error_;
};

}  // namespace topple::server
