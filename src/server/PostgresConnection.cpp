// PostgreSQL behind the server's connection interface; libpqxx's exceptions end here and come
// back as faults. See PostgresConnection.h.
#include "server/PostgresConnection.h"

#include <pqxx/pqxx>

namespace topple::server {

struct PostgresConnection::Link {
    explicit Link(const std::string& url) : c(url) {}
    pqxx::connection c;
};

std::unique_ptr<PostgresConnection> PostgresConnection::open(const std::string& url, std::string& error) {
    try {
        auto c = std::make_unique<Link>(url);
        if (!c->c.is_open()) {
            error = "the database server cannot be reached";
            return nullptr;
        }
        return std::unique_ptr<PostgresConnection>(new PostgresConnection(std::move(c)));
    } catch (const std::exception& e) {
        // The message names host and port, never the password.
        error = std::string("the database server cannot be reached: ") + e.what();
        return nullptr;
    }
}

PostgresConnection::PostgresConnection(std::unique_ptr<Link> c) : c_(std::move(c)) {}

PostgresConnection::~PostgresConnection() = default;

bool PostgresConnection::exec(const std::string& sql, const std::vector<SqlValue>& params,
                              std::vector<SqlRow>* rows) {
    cleared();
    std::vector<std::string> text;
    text.reserve(params.size());
    for (const SqlValue& v : params) {
        if (const auto* n = std::get_if<long long>(&v))
            text.push_back(std::to_string(*n));
        else if (const auto* s = std::get_if<std::string>(&v))
            text.push_back(*s);
        else
            text.emplace_back();
    }
    try {
        pqxx::nontransaction w(c_->c);
        const pqxx::result r = w.exec_params(sql, pqxx::prepare::make_dynamic_params(text));
        if (rows)
            for (const auto& row : r) {
                SqlRow out;
                for (const auto& field : row) {
                    if (field.is_null())
                        out.emplace_back();
                    else
                        out.emplace_back(std::string(field.c_str(), field.size()));
                }
                rows->push_back(std::move(out));
            }
        return true;
    } catch (const pqxx::broken_connection& e) {
        broken_ = true;
        failed(SqlFault::unavailable, e.what());
    } catch (const pqxx::integrity_constraint_violation& e) {
        failed(SqlFault::conflict, e.what());
    } catch (const std::exception& e) {
        // A server that restarted ends its sessions with an error that is not always reported as
        // a broken connection, and libpqxx may still call it open: any other failure retires the
        // connection, and the pool opens a fresh one for the next request.
        broken_ = true;
        failed(SqlFault::unavailable, e.what());
    }
    return false;
}

bool PostgresConnection::begin() {
    return exec("BEGIN", {}, nullptr);
}

bool PostgresConnection::commit() {
    return exec("COMMIT", {}, nullptr);
}

void PostgresConnection::rollback() {
    exec("ROLLBACK", {}, nullptr);
}

bool PostgresConnection::healthy() {
    return !broken_ && c_->c.is_open();
}

}  // namespace topple::server
