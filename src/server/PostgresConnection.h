// A connection to the games server's PostgreSQL database through libpqxx.
#pragma once

#include <memory>
#include <string>

#include "server/SqlConnection.h"

namespace topple::server {

class PostgresConnection : public SqlConnection {
  public:
    // Nothing, with `error`, when the server cannot be reached with `url` (postgresql://…).
    static std::unique_ptr<PostgresConnection> open(const std::string& url, std::string& error);
    ~PostgresConnection() override;

    const char* dialect() const override { return "postgresql"; }
    bool exec(const std::string& sql, const std::vector<SqlValue>& params,
              std::vector<SqlRow>* rows = nullptr) override;
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool healthy() override;

  private:
    struct Link;  // libpqxx's connection, kept out of this header
    explicit PostgresConnection(std::unique_ptr<Link> c);
    std::unique_ptr<Link> c_;
    bool broken_ = false;
};

}  // namespace topple::server
