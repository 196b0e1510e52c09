// Private to the engine layer: opens the small SQLite files the local services keep, checks
// them, and moves a really damaged file aside so that a fresh one can start. Includes sqlite3.h, so
// only platform .cpp files may include it.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteCloser>;

// Resets a statement on every way out of a read or write, so no lock or binding outlives it.
struct SqliteReset {
    sqlite3_stmt* statement;
    ~SqliteReset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

// Binds text by pointer and length: the text must outlive the step, which every caller here ensures.
inline void sqliteBindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// A table a file must hold: its column names in order and the statement that creates it.
struct SqliteTable {
    std::string_view name;
    std::vector<std::string_view> columns;
    std::string_view createSql;
};

class SqliteFile {
  public:
    // Opens `file` with every table in place, WAL journal and full sync. A missing file is
    // created with mode 0600 (a missing parent with 0700), and the tables in one transaction,
    // so processes starting on a new folder at once all succeed. A file that is really damaged
    // (not a database, failing its integrity check, a table of another shape) while the disk is
    // healthy is kept aside as FILE.corrupt-YYYYMMDD-HHMMSS and a fresh file started, with one
    // error line. A fault of the moment (full disk, I/O error, no permission, read-only disk)
    // never moves the file: one error line, and a read-only handle on the file as it is
    // (`writable()` false), or null when not even that can be had; `problem`, when given, gets
    // the reason in plain words. A file that is a symbolic link (or whose journal files are) is
    // neither followed nor changed. A file that holds a save is not waited for beyond
    // `lockWaitMs` when another program holds it locked; a new one is, while another process
    // makes its tables. `quiet` drops the lines, for retries. `label` starts the lines.
    static SqliteDb open(const std::filesystem::path& file, std::span<const SqliteTable> tables,
                         std::string_view label, bool quiet = false, int lockWaitMs = 250,
                         std::string* problem = nullptr);
    // Opens `file` read-only and changes nothing in its folder; a missing or still empty file
    // gives an empty in-memory database. Null, with `problem` set ("FILE cannot be read (why)"),
    // when it cannot be read, its folder cannot be looked into, or it is a symbolic link.
    static SqliteDb openForReading(const std::filesystem::path& file, std::span<const SqliteTable> tables,
                                   std::string_view label, std::string& problem);
    // A private in-memory database with the tables in place; null only when memory runs out.
    static SqliteDb openInMemory(std::span<const SqliteTable> tables, std::string_view label);
    // Whether writes to `db` can succeed at all (false for the read-only handles above).
    static bool writable(sqlite3* db);
    // Whether a failed statement's code is a fault of the disk or of the moment rather than of the file.
    static bool isFaultOfTheMoment(int code);

    // Prepares one statement; null (with one error line) on failure.
    static SqliteStatement prepare(sqlite3* db, std::string_view sql, std::string_view label);
    // The name under which an unusable `file` will be kept: local time, then a counter when taken.
    static std::filesystem::path asideName(const std::filesystem::path& file);

    SqliteFile() = delete;
};

}  // namespace platform
