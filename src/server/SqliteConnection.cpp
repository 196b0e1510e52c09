// SQLite behind the server's connection interface; see SqliteConnection.h.
#include "server/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <mutex>

namespace topple::server {

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& file, std::string& error) {
    // SQLite counts every allocation under one lock for the whole process, for statistics the
    // server never reads; with many request threads that lock is where they queue. Turned off
    // before SQLite's first use here (later it is refused, and changes nothing).
    static std::once_flag quiet;
    std::call_once(quiet, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    // The file holds the players' token hashes: readable by the server's user only.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + file;
        return nullptr;
    }
    ::close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot open " + file;
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<SqliteConnection> c(new SqliteConnection(db));
    std::vector<SqlRow> rows;
    if (!c->exec("PRAGMA journal_mode=WAL", {}, &rows) || !c->exec("PRAGMA foreign_keys=ON", {}) ||
        !c->exec("PRAGMA synchronous=NORMAL", {})) {
        error = file + ": " + c->error();
        return nullptr;
    }
    return c;
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, s] : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
}

sqlite3_stmt* SqliteConnection::statement(const std::string& sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                           nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    // Bounded: the server's statements are a few dozen; anything beyond is not kept.
    if (statements_.size() < 128) statements_.emplace(sql, s);
    return s;
}

bool SqliteConnection::exec(const std::string& sql, const std::vector<SqlValue>& params,
                            std::vector<SqlRow>* rows) {
    cleared();
    sqlite3_stmt* stmt = statement(sql);
    if (!stmt) {
        failed(SqlFault::other, sqlite3_errmsg(db_));
        return false;
    }
    const bool kept = statements_.contains(sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
        const int at = static_cast<int>(i) + 1;
        if (const auto* n = std::get_if<long long>(&params[i]))
            sqlite3_bind_int64(stmt, at, *n);
        else if (const auto* s = std::get_if<std::string>(&params[i]))
            sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(stmt, at);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        SqlRow row;
        const int n = sqlite3_column_count(stmt);
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back();
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
            }
        }
        rows->push_back(std::move(row));
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) {
        const int primary = sqlite3_errcode(db_) & 0xff;
        failed(primary == SQLITE_CONSTRAINT                         ? SqlFault::conflict
               : primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? SqlFault::unavailable
                                                                    : SqlFault::other,
               sqlite3_errmsg(db_));
    }
    // A statement left unreset would hold its read snapshot open and keep the journal growing.
    if (kept) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    } else {
        sqlite3_finalize(stmt);
    }
    return ok;
}

bool SqliteConnection::begin() {
    return exec("BEGIN IMMEDIATE", {}, nullptr);
}

bool SqliteConnection::commit() {
    return exec("COMMIT", {}, nullptr);
}

void SqliteConnection::rollback() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace topple::server
