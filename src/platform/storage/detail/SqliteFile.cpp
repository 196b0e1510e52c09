// Opening, checking and setting aside the local services' SQLite files. Nothing here trusts the
// file on disk: whatever fails the checks is kept for inspection and replaced by a fresh file,
// because a player would rather lose a broken file than be unable to start the game.
#include "platform/storage/detail/SqliteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Why a file was refused, and whether that means the file itself is bad (kept aside) or only
// that it cannot be used now, for example because another process holds it locked.
struct Refusal {
    std::string reason;
    bool fileIsBad = true;
};

bool isTransient(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

Refusal refusal(sqlite3* db, int code, std::string_view what) {
    std::string reason(what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {reason, !isTransient(code)};
}

// Runs one statement and collects the first column of every row as text.
std::optional<Refusal> rows(sqlite3* db, const std::string& sql, std::vector<std::string>& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    SqliteStatement statement(raw);
    if (rc != SQLITE_OK) return refusal(db, rc, sql);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        out.emplace_back(text ? text : "");
    }
    if (rc != SQLITE_DONE) return refusal(db, rc, sql);
    return std::nullopt;
}

std::optional<Refusal> exec(sqlite3* db, const std::string& sql) {
    std::vector<std::string> ignored;
    return rows(db, sql, ignored);
}

// Brings an opened database to the shape the caller needs, or says why it cannot.
std::optional<Refusal> prepareDatabase(sqlite3* db, std::span<const SqliteTable> tables, bool onDisk) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    std::vector<std::string> check;
    if (auto failed = rows(db, "PRAGMA integrity_check", check)) return failed;
    if (check.size() != 1 || check.front() != "ok")
        return Refusal{"integrity check failed: " +
                       (check.empty() ? std::string("no answer") : check.front())};

    if (onDisk) {
        std::vector<std::string> mode;
        if (auto failed = rows(db, "PRAGMA journal_mode=WAL", mode)) return failed;
        if (mode.size() != 1 || mode.front() != "wal")
            return Refusal{"cannot use a WAL journal (got " +
                           (mode.empty() ? std::string("nothing") : mode.front()) + ")"};
        // Full sync: a committed value survives a power cut too, not only a crash of the game.
        if (auto failed = exec(db, "PRAGMA synchronous=FULL")) return failed;
    }

    for (const auto& table : tables) {
        std::vector<std::string> columns;
        // Table names are our own constants, never outside input.
        if (auto failed =
                rows(db, "SELECT name FROM pragma_table_info('" + std::string(table.name) + "')", columns))
            return failed;
        if (columns.empty()) {
            if (auto failed = exec(db, std::string(table.createSql))) return failed;
            continue;
        }
        bool same = columns.size() == table.columns.size();
        for (std::size_t i = 0; same && i < columns.size(); ++i) same = columns[i] == table.columns[i];
        if (!same) return Refusal{"table " + std::string(table.name) + " has other columns than expected"};
    }
    return std::nullopt;
}

std::optional<Refusal> ensureParent(const fs::path& file) {
    const fs::path parent = file.parent_path();
    if (parent.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_directory(parent, ec)) return std::nullopt;
    if (!fs::create_directories(parent, ec) && ec)
        return Refusal{"cannot create directory " + parent.string() + ": " + ec.message(), false};
    fs::permissions(parent, fs::perms::owner_all, fs::perm_options::replace, ec);
    return std::nullopt;
}

// Creates the file owner-only before SQLite sees it (SQLite would use the umask), and tightens an
// existing file that others could read. SQLite gives its WAL and index files the same mode.
std::optional<Refusal> ensureOwnerOnlyFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        return std::nullopt;
    }
    if (errno != EEXIST)
        return Refusal{"cannot create " + file.string() + ": " + std::strerror(errno), false};
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::chmod(file.c_str(), info.st_mode & 0700);
    return std::nullopt;
}

std::optional<Refusal> tryOpen(const fs::path& file, std::span<const SqliteTable> tables, SqliteDb& out) {
    if (auto failed = ensureParent(file)) return failed;
    if (auto failed = ensureOwnerOnlyFile(file)) return failed;
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) return refusal(raw, rc, "cannot open");
    if (auto failed = prepareDatabase(raw, tables, true)) return failed;
    out = std::move(db);
    return std::nullopt;
}

// Renames the bad file and its journal files; the WAL keeps the "-wal" suffix after the new name
// so that opening the kept file with the sqlite3 shell still sees its last transactions.
bool keepAside(const fs::path& file, const fs::path& kept, std::string& error) {
    std::error_code ec;
    fs::rename(file, kept, ec);
    if (ec) {
        error = "cannot move it aside: " + ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        const fs::path side = file.string() + suffix;
        if (fs::exists(side, ec)) fs::rename(side, kept.string() + suffix, ec);
    }
    fs::remove(file.string() + "-shm", ec);
    return true;
}

}  // namespace

fs::path SqliteFile::asideName(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = file.string() + ".corrupt-" + stamp;
    fs::path candidate = base;
    std::error_code ec;
    for (int counter = 1; fs::exists(fs::symlink_status(candidate, ec)); ++counter)
        candidate = base + "-" + std::to_string(counter);
    return candidate;
}

SqliteDb SqliteFile::open(const fs::path& file, std::span<const SqliteTable> tables, std::string_view label) {
    SqliteDb db;
    auto failed = tryOpen(file, tables, db);
    if (!failed) return db;

    const std::string prefix = std::string(label) + ": " + file.string();
    if (!failed->fileIsBad) {
        Log::error(prefix + " cannot be used (" + failed->reason + ")");
        return nullptr;
    }
    const fs::path kept = asideName(file);
    std::string moveError;
    if (!keepAside(file, kept, moveError)) {
        Log::error(prefix + " is unusable (" + failed->reason + ") and " + moveError);
        return nullptr;
    }
    auto fresh = tryOpen(file, tables, db);
    if (fresh) {
        Log::error(prefix + " was unusable (" + failed->reason + "), kept as " + kept.string() +
                   "; a fresh file cannot be started either (" + fresh->reason + ")");
        return nullptr;
    }
    Log::error(prefix + " was unusable (" + failed->reason + "); kept it as " + kept.string() +
               " and started afresh");
    return db;
}

SqliteDb SqliteFile::openInMemory(std::span<const SqliteTable> tables, std::string_view label) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    SqliteDb db(raw);
    std::optional<Refusal> failed;
    if (rc != SQLITE_OK)
        failed = refusal(raw, rc, "cannot open");
    else
        failed = prepareDatabase(raw, tables, false);
    if (failed) {
        Log::error(std::string(label) + ": cannot start in memory (" + failed->reason + ")");
        return nullptr;
    }
    return db;
}

SqliteStatement SqliteFile::prepare(sqlite3* db, std::string_view sql, std::string_view label) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &raw, nullptr);
    if (rc != SQLITE_OK) {
        Log::error(std::string(label) + ": cannot prepare a statement (" + sqlite3_errmsg(db) + ")");
        return nullptr;
    }
    return SqliteStatement(raw);
}

}  // namespace platform
