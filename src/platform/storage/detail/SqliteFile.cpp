// Opening, checking and setting aside the local services' SQLite files. A file is set aside only
// when it is really damaged and the disk under it is healthy: a full disk, an I/O error or a
// missing permission says nothing about the file, so then it is read as it is and left in place.
#include "platform/storage/detail/SqliteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Why a file was refused. `fileIsBad` says the file's own bytes are at fault (not a database,
// malformed, tables of another shape); anything else is a fault of the moment. `busy` marks the
// faults that go away by waiting, such as another process creating the same file.
struct Refusal {
    std::string reason;
    bool fileIsBad = false;
    bool busy = false;
};

bool codeMeansBadFile(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool codeMeansBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A save of this game holds a few hundred rows; a file far beyond that is not read at all (its
// integrity check alone would take minutes), and it is not ours to call damaged either.
constexpr std::uintmax_t maxFileBytes = 64 * 1024 * 1024;
constexpr int maxPages = static_cast<int>(maxFileBytes / 4096);

std::optional<Refusal> tooLarge(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || size <= maxFileBytes) return std::nullopt;
    return Refusal{"it is " + std::to_string(size) + " bytes, more than a save of this game ever holds (" +
                   std::to_string(maxFileBytes) + ")"};
}

// What a fault of the moment means to a player, in words of the disk rather than of SQLite.
std::string plainReason(sqlite3* db, int code) {
    const int primary = code & 0xff;
    // The system's own error only where it says more than SQLite's code; otherwise it may be left
    // over from an unrelated call.
    const int sysErrno = db ? sqlite3_system_errno(db) : 0;
    const bool telling = sysErrno == EACCES || sysErrno == EPERM || sysErrno == EROFS || sysErrno == ENOENT ||
                         sysErrno == ENOTDIR || sysErrno == ELOOP;
    const std::string detail = telling ? std::string(" (") + std::strerror(sysErrno) + ")" : "";
    switch (primary) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_IOERR:
            return sysErrno == ENOSPC ? "the disk is full" : "the disk failed to read or write it";
        case SQLITE_READONLY:
            return "it is read-only";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "no permission to use it";
        case SQLITE_CANTOPEN:
            return "it cannot be opened" + detail;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program holds it locked";
        case SQLITE_NOMEM:
            return "out of memory";
        default:
            return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
}

Refusal refusal(sqlite3* db, int code, std::string_view what) {
    if (!codeMeansBadFile(code)) return {plainReason(db, code), false, codeMeansBusy(code)};
    std::string reason(what);
    reason += ": ";
    reason += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return {reason, true, false};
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

std::optional<Refusal> checkIntegrity(sqlite3* db) {
    std::vector<std::string> check;
    if (auto failed = rows(db, "PRAGMA integrity_check", check)) return failed;
    if (check.size() != 1 || check.front() != "ok")
        return Refusal{
            "integrity check failed: " + (check.empty() ? std::string("no answer") : check.front()), true};
    return std::nullopt;
}

// Whether every table has the expected columns; a missing table counts as absent, not wrong.
std::optional<Refusal> checkShape(sqlite3* db, std::span<const SqliteTable> tables, bool& allPresent) {
    allPresent = true;
    for (const auto& table : tables) {
        std::vector<std::string> columns;
        // Table names are our own constants, never outside input.
        if (auto failed =
                rows(db, "SELECT name FROM pragma_table_info('" + std::string(table.name) + "')", columns))
            return failed;
        if (columns.empty()) {
            allPresent = false;
            continue;
        }
        bool same = columns.size() == table.columns.size();
        for (std::size_t i = 0; same && i < columns.size(); ++i) same = columns[i] == table.columns[i];
        if (!same)
            return Refusal{"table " + std::string(table.name) + " has other columns than expected", true};
    }
    return std::nullopt;
}

// A file of ours holds our tables, their indexes and SQLite's own; a trigger, a view or a table
// we never made could change or remove values behind the game's back, so such a file is refused
// like a damaged one.
std::optional<Refusal> checkObjects(sqlite3* db, std::span<const SqliteTable> tables) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &raw, nullptr);
    SqliteStatement statement(raw);
    if (rc != SQLITE_OK) return refusal(db, rc, "reading the file's schema");
    auto ours = [&](std::string_view name) {
        for (const auto& table : tables)
            if (table.name == name) return true;
        return false;
    };
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        auto text = [raw](int column) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
            return std::string(t ? t : "");
        };
        const std::string type = text(0), name = text(1), table = text(2);
        if (name.starts_with("sqlite_")) continue;  // SQLite's own (statistics, sequences, key indexes)
        if (type == "table" && ours(name)) continue;
        if (type == "index" && ours(table)) continue;
        return Refusal{"it carries a " + type + " named '" + name + "' that this game never makes", true};
    }
    if (rc != SQLITE_DONE) return refusal(db, rc, "reading the file's schema");
    return std::nullopt;
}

std::optional<Refusal> createTables(sqlite3* db, std::span<const SqliteTable> tables) {
    // One transaction, and IF NOT EXISTS: a process that starts on the same new folder at the
    // same moment either finds the tables made or waits for the other's transaction to end.
    if (auto failed = exec(db, "BEGIN IMMEDIATE")) return failed;
    for (const auto& table : tables) {
        std::string sql(table.createSql);
        const std::string head = "CREATE TABLE ";
        if (sql.starts_with(head)) sql.insert(head.size(), "IF NOT EXISTS ");
        if (auto failed = exec(db, sql)) {
            exec(db, "ROLLBACK");
            return failed;
        }
    }
    if (auto failed = exec(db, "COMMIT")) {
        exec(db, "ROLLBACK");
        return failed;
    }
    return std::nullopt;
}

void configure(sqlite3* db, int lockWaitMs) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, lockWaitMs);
}

// Brings an opened database to the shape the caller needs, or says why it cannot.
std::optional<Refusal> prepareDatabase(sqlite3* db, std::span<const SqliteTable> tables, bool onDisk,
                                       int lockWaitMs) {
    configure(db, lockWaitMs);
    if (auto failed = checkIntegrity(db)) return failed;
    // Before anything is written: a file that carries objects of its own is not written at all.
    if (auto failed = checkObjects(db, tables)) return failed;
    if (onDisk) {
        std::vector<std::string> mode;
        if (auto failed = rows(db, "PRAGMA journal_mode=WAL", mode)) return failed;
        if (mode.size() != 1 || mode.front() != "wal")
            return Refusal{"cannot use a WAL journal (got " +
                           (mode.empty() ? std::string("nothing") : mode.front()) + ")"};
        // Full sync: a committed value survives a power cut too, not only a crash of the game.
        if (auto failed = exec(db, "PRAGMA synchronous=FULL")) return failed;
        // Growth stops at the size limit: a set beyond it fails as on a full disk and is kept.
        if (auto failed = exec(db, "PRAGMA max_page_count=" + std::to_string(maxPages))) return failed;
    }
    bool allPresent = false;
    if (auto failed = checkShape(db, tables, allPresent)) return failed;
    if (!allPresent) {
        if (auto failed = createTables(db, tables)) return failed;
        if (auto failed = checkShape(db, tables, allPresent)) return failed;
    }
    return std::nullopt;
}

std::string errnoText(int code) {
    return std::strerror(code);
}

std::optional<Refusal> ensureParent(const fs::path& file) {
    const fs::path parent = file.parent_path();
    if (parent.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::is_directory(parent, ec)) return std::nullopt;
    if (!fs::create_directories(parent, ec) && ec)
        return Refusal{"cannot create directory " + parent.string() + ": " + ec.message()};
    fs::permissions(parent, fs::perms::owner_all, fs::perm_options::replace, ec);
    return std::nullopt;
}

// A link in place of the file or of its journal files could lead a write, or the tightening of
// a mode, anywhere on the disk: such a file is not the game's, and it is neither read nor written.
std::optional<Refusal> linkRefusal(const fs::path& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string path = file.string() + suffix;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return Refusal{fs::path(path).filename().string() +
                           " is a symbolic link, and the game follows no link in its data folder"};
    }
    return std::nullopt;
}

// Creates the file owner-only before SQLite sees it (SQLite would use the umask), and tightens an
// existing file that others could read. SQLite gives its WAL and index files the same mode.
std::optional<Refusal> ensureOwnerOnlyFile(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        return std::nullopt;
    }
    if (errno != EEXIST) return Refusal{"cannot create it (" + errnoText(errno) + ")"};
    // The descriptor, not the name, is tightened: a link put in its place meanwhile is not followed.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;  // SQLite's own open will say why
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::fchmod(fd, info.st_mode & 0700);
    ::close(fd);
    return std::nullopt;
}

std::optional<Refusal> tryOpen(const fs::path& file, std::span<const SqliteTable> tables, int lockWaitMs,
                               SqliteDb& out) {
    if (auto failed = linkRefusal(file)) return failed;
    if (auto failed = tooLarge(file)) return failed;
    if (auto failed = ensureParent(file)) return failed;
    if (auto failed = ensureOwnerOnlyFile(file)) return failed;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) return refusal(raw, rc, "cannot open");
    // SQLite falls back to reading a file it may not write; that is a fault of the moment too.
    if (sqlite3_db_readonly(raw, "main") == 1) return Refusal{"it is read-only"};
    if (auto failed = prepareDatabase(raw, tables, true, lockWaitMs)) return failed;
    out = std::move(db);
    return std::nullopt;
}

bool isNewFile(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) != 0 || info.st_size == 0;
}

// Another process starting on the same new folder may hold the file for a moment while it makes
// the tables; wait for it rather than call its half-made file unusable. A file that holds a save
// already is not waited for: a lock on it is another program's, and the game goes on without it.
std::optional<Refusal> tryOpenPatiently(const fs::path& file, std::span<const SqliteTable> tables,
                                        int lockWaitMs, SqliteDb& out) {
    const bool patient = lockWaitMs > 0 && isNewFile(file);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        auto failed = tryOpen(file, tables, lockWaitMs, out);
        if (!failed || !failed->busy || !patient || std::chrono::steady_clock::now() > deadline)
            return failed;
        out.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A file path as an SQLite URI, so that read-only and immutable opens can be asked for.
std::string uriOf(const fs::path& file, std::string_view query) {
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    uri += "?";
    uri += query;
    return uri;
}

// Opens `file` for reading only, changing nothing beside it. With no journal beside the file
// every committed value is in the file itself, so it is opened immutable: no lock and no index
// file is made, which is what lets a full or read-only disk still be read. With a journal (a
// game running, or killed), the index is opened read-only.
std::optional<Refusal> openReadOnlyWith(const fs::path& file, std::span<const SqliteTable> tables,
                                        const char* query, int lockWaitMs, SqliteDb& out) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        uriOf(file, query).c_str(), &raw,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) return refusal(raw, rc, "cannot open");
    configure(raw, lockWaitMs);
    if (auto failed = checkIntegrity(raw)) return failed;
    if (auto failed = checkObjects(raw, tables)) return failed;
    bool allPresent = false;
    if (auto failed = checkShape(raw, tables, allPresent)) return failed;
    if (!allPresent) return Refusal{"it holds no tables yet"};
    out = std::move(db);
    return std::nullopt;
}

std::optional<Refusal> tryOpenReadOnly(const fs::path& file, std::span<const SqliteTable> tables,
                                       int lockWaitMs, SqliteDb& out) {
    if (auto failed = linkRefusal(file)) return failed;
    if (auto failed = tooLarge(file)) return failed;
    // An empty journal (left by an open that the disk stopped half-way) holds no transaction.
    auto holdsData = [](const fs::path& side) {
        std::error_code ec;
        const auto size = fs::file_size(side, ec);
        return !ec && size > 0;
    };
    const bool journal = holdsData(file.string() + "-wal") || holdsData(file.string() + "-journal");
    if (!journal) return openReadOnlyWith(file, tables, "mode=ro&immutable=1", lockWaitMs, out);
    // With a journal, the index beside it is read without writing to it. An index left by a
    // game killed mid-write cannot be read that way; then SQLite rebuilds it (the index only,
    // never the data), as it does when the journal's index is missing altogether.
    std::error_code ec;
    if (fs::exists(file.string() + "-shm", ec)) {
        auto failed = openReadOnlyWith(file, tables, "mode=ro&readonly_shm=1", lockWaitMs, out);
        if (!failed || failed->fileIsBad) return failed;
        out.reset();
    }
    return openReadOnlyWith(file, tables, "mode=ro", lockWaitMs, out);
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

// A damaged-looking file is only trusted to be damaged when the disk can take a write: on a
// full or failing disk SQLite may see a file it could not finish reading as malformed.
std::optional<std::string> diskFault(const fs::path& file) {
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    struct statvfs info {};
    if (::statvfs(dir.c_str(), &info) != 0) return "cannot inspect " + dir.string() + ": " + errnoText(errno);
    if (info.f_flag & ST_RDONLY) return dir.string() + " is on a read-only file system";
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    const unsigned long long room = static_cast<unsigned long long>(info.f_bavail) * info.f_frsize;
    if (room < (ec ? 0 : size) + 256 * 1024) return "the disk holding " + dir.string() + " is full";
    // A real write, synced, in the same folder: the one test that every kind of disk answers.
    const fs::path probe = dir / (".probe-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot write in " + dir.string() + ": " + errnoText(errno);
    std::vector<char> block(64 * 1024, 0);
    const bool wrote =
        ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()) && ::fsync(fd) == 0;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) return "cannot write in " + dir.string() + ": " + errnoText(writeError);
    return std::nullopt;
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

SqliteDb SqliteFile::open(const fs::path& file, std::span<const SqliteTable> tables, std::string_view label,
                          bool quiet, int lockWaitMs, std::string* problem) {
    SqliteDb db;
    auto failed = tryOpenPatiently(file, tables, lockWaitMs, db);
    if (!failed) return db;

    const std::string prefix = std::string(label) + ": " + file.string();
    auto say = [quiet](const std::string& line) {
        if (!quiet) Log::error(line);
    };
    // The disk is asked only when its answer matters: before calling a file damaged, and for the
    // first line of a fault, so that it names the disk's trouble in plain words.
    std::optional<std::string> fault;
    if (failed->fileIsBad || (!quiet && !failed->busy)) fault = diskFault(file);
    if (!failed->fileIsBad || fault) {
        // A fault of the moment: read what can be read, and leave the file exactly as it is.
        const std::string why = failed->reason + (fault ? "; " + *fault : "");
        if (problem) *problem = why;
        SqliteDb reader;
        const auto readFailed = tryOpenReadOnly(file, tables, lockWaitMs, reader);
        if (!readFailed) {
            say(prefix + " cannot be written now (" + why +
                "); reading it as it is, changes are kept for a retry");
            return reader;
        }
        say(prefix + " cannot be used now (" + why +
            "); it is left as it is, nothing is read from it, and changes are kept for a retry");
        return nullptr;
    }
    const fs::path kept = asideName(file);
    std::string moveError;
    if (!keepAside(file, kept, moveError)) {
        if (problem) *problem = failed->reason;
        say(prefix + " is unusable (" + failed->reason + ") and " + moveError);
        return nullptr;
    }
    auto fresh = tryOpenPatiently(file, tables, lockWaitMs, db);
    if (fresh) {
        if (problem) *problem = fresh->reason;
        say(prefix + " was unusable (" + failed->reason + "), kept as " + kept.string() +
            "; a fresh file cannot be started either (" + fresh->reason + ")");
        return nullptr;
    }
    say(prefix + " was unusable (" + failed->reason + "); kept it as " + kept.string() +
        " and started afresh");
    return db;
}

SqliteDb SqliteFile::openForReading(const fs::path& file, std::span<const SqliteTable> tables,
                                    std::string_view label, std::string& problem) {
    // Only a file that is really not there reads as an empty save; a folder that cannot be looked
    // into is no empty save.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) return openInMemory(tables, label);
        problem = file.string() + " cannot be read (" + errnoText(errno) + ")";
        return nullptr;
    }
    SqliteDb db;
    if (auto failed = tryOpenReadOnly(file, tables, 1000, db)) {
        if (failed->reason == "it holds no tables yet") return openInMemory(tables, label);
        problem = file.string() + " cannot be read (" + failed->reason + ")";
        return nullptr;
    }
    return db;
}

bool SqliteFile::writable(sqlite3* db) {
    return db && sqlite3_db_readonly(db, "main") == 0;
}

bool SqliteFile::isFaultOfTheMoment(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY ||
           primary == SQLITE_CANTOPEN || primary == SQLITE_PERM || primary == SQLITE_BUSY ||
           primary == SQLITE_LOCKED || primary == SQLITE_NOMEM || primary == SQLITE_PROTOCOL;
}

SqliteDb SqliteFile::openInMemory(std::span<const SqliteTable> tables, std::string_view label) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    SqliteDb db(raw);
    std::optional<Refusal> failed;
    if (rc != SQLITE_OK)
        failed = refusal(raw, rc, "cannot open");
    else
        failed = prepareDatabase(raw, tables, false, 0);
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
