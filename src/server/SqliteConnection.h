// A connection to the games server's SQLite file (WAL journal, writers wait for each other).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "server/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace topple::server {

class SqliteConnection : public SqlConnection {
  public:
    // Nothing, with `error`, when the file cannot be opened as a database.
    static std::unique_ptr<SqliteConnection> open(const std::string& file, std::string& error);
    ~SqliteConnection() override;

    const char* dialect() const override { return "sqlite"; }
    bool exec(const std::string& sql, const std::vector<SqlValue>& params,
              std::vector<SqlRow>* rows = nullptr) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool healthy() override { return db_ != nullptr; }

  private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    // The statement for `sql`, prepared once per connection: the server runs the same few
    // statements again and again, and parsing them again would cost more than running them.
    sqlite3_stmt* statement(const std::string& sql);

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace topple::server
