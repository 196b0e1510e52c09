// The progress store on SQLite: one table of (key, type, value). Every value is bound as a
// statement parameter; statements are prepared once and reused, so a read costs one B-tree lookup.
// Sets the disk refuses for the moment wait in memory, read back first, until the file takes them.
#include "platform/storage/ProgressStore.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/storage/detail/SqliteFile.h"

namespace platform {
namespace {

constexpr std::string_view kLabel = "progress store";
// The type column says which of the two forms a key holds; SQLite's own column typing would
// let a text value that looks like a number pass for an integer.
constexpr int kIntType = 0;
constexpr int kStringType = 1;

const std::array<SqliteTable, 1> kTables{{
    {"prefs",
     {"key", "type", "value"},
     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) WITHOUT "
     "ROWID"},
}};

}  // namespace

struct ProgressStore::Impl {
    SqliteDb db;
    std::filesystem::path file;
    SqliteStatement get;
    SqliteStatement set;
    SqliteStatement has;
    SqliteStatement list;
    // Whether `db` takes the sets for good: the file opened for writing, or an in-memory store.
    bool saving = true;
    // A game store on a file that could not be written: sets wait in `pending` and the file is
    // opened again now and then. Readers never retry; they refuse every set.
    bool retries = false;
    bool reader = false;
    // Sets not on disk yet, read back before the file; the newest value of a key wins.
    std::map<std::string, Entry, std::less<>> pending;
    std::chrono::steady_clock::time_point lastReopen{};
    bool troubleSaid = false;
    std::string problem;

    bool prepare() {
        get = SqliteFile::prepare(db.get(), "SELECT type, value FROM prefs WHERE key = ?1", kLabel);
        set = SqliteFile::prepare(
            db.get(),
            "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
            kLabel);
        has = SqliteFile::prepare(db.get(), "SELECT 1 FROM prefs WHERE key = ?1", kLabel);
        list = SqliteFile::prepare(db.get(), "SELECT key, type, value FROM prefs ORDER BY key", kLabel);
        return get && set && has && list;
    }

    void readFailed(std::string_view key) const {
        Log::error(std::string(kLabel) + ": cannot read \"" + std::string(key) + "\" (" +
                   sqlite3_errmsg(db.get()) + ")");
    }

    // Steps the lookup of `key`; true with the row ready when the key holds a value of `type`.
    bool lookup(std::string_view key, int type) const {
        sqliteBindText(get.get(), 1, key);
        const int rc = sqlite3_step(get.get());
        if (rc == SQLITE_ROW) return sqlite3_column_int(get.get(), 0) == type;
        if (rc != SQLITE_DONE) readFailed(key);
        return false;
    }

    const Entry* kept(std::string_view key) const {
        const auto it = pending.find(key);
        return it == pending.end() ? nullptr : &it->second;
    }

    // One statement of the upsert; the SQLite result code.
    int step(const Entry& entry) {
        SqliteReset use{set.get()};
        sqliteBindText(set.get(), 1, entry.key);
        const bool text = entry.type == ValueType::String;
        sqlite3_bind_int(set.get(), 2, text ? kStringType : kIntType);
        if (text)
            sqliteBindText(set.get(), 3, entry.stringValue);
        else
            sqlite3_bind_int(set.get(), 3, entry.intValue);
        return sqlite3_step(set.get());
    }

    std::string lastError() const { return db ? sqlite3_errmsg(db.get()) : "no file"; }

    void trouble(const std::string& why) {
        problem = why;
        if (troubleSaid) return;
        troubleSaid = true;
        Log::error(std::string(kLabel) + ": " + file.string() + " cannot take changes now (" + why +
                   "); they are kept and retried");
    }

    // Opens the file again once the disk may have recovered, at most every two seconds.
    bool reopen(bool now) {
        const auto t = std::chrono::steady_clock::now();
        if (!now && t - lastReopen < std::chrono::seconds(2)) return false;
        lastReopen = t;
        SqliteDb fresh = SqliteFile::open(file, kTables, kLabel, /*quiet=*/true);
        if (!fresh || !SqliteFile::writable(fresh.get())) return false;
        get.reset();
        set.reset();
        has.reset();
        list.reset();
        SqliteDb old = std::move(db);
        db = std::move(fresh);
        if (!prepare()) {
            db = std::move(old);
            prepare();
            return false;
        }
        saving = true;
        return true;
    }

    // Writes every kept set in one transaction; true when none is left.
    bool flush(bool now) {
        if (pending.empty()) return true;
        if (!saving && (!retries || !reopen(now))) return false;
        sqlite3* d = db.get();
        int rc = sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (auto it = pending.begin(); rc == SQLITE_OK && it != pending.end(); ++it)
            rc = step(it->second) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(d);
        if (rc == SQLITE_OK) rc = sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            const std::string why = lastError();
            sqlite3_exec(d, "ROLLBACK", nullptr, nullptr, nullptr);
            trouble(why);
            return false;
        }
        if (troubleSaid)
            Log::info(std::string(kLabel) + ": the kept changes (" + std::to_string(pending.size()) +
                      ") are saved now");
        pending.clear();
        troubleSaid = false;
        return true;
    }

    bool write(Entry entry) {
        if (reader) {
            Log::error(std::string(kLabel) + ": cannot write \"" + entry.key +
                       "\" (opened for reading only)");
            return false;
        }
        if (saving && pending.empty()) {
            const int rc = step(entry);
            if (rc == SQLITE_DONE) return true;
            if (!SqliteFile::isFaultOfTheMoment(rc)) {
                Log::error(std::string(kLabel) + ": cannot write \"" + entry.key + "\" (" + lastError() +
                           ")");
                return false;
            }
            trouble(lastError());
        }
        std::string key = entry.key;
        pending[key] = std::move(entry);
        return flush(false);
    }

    // The last try on closing; names what is lost when it fails.
    void finalFlush() {
        if (pending.empty() || flush(true)) return;
        std::string keys;
        for (const auto& [key, entry] : pending) keys += (keys.empty() ? "" : ", ") + key;
        const std::string count = pending.size() == 1 ? std::string("1 change was")
                                                      : std::to_string(pending.size()) + " changes were";
        Log::error(std::string(kLabel) + ": " + count + " not saved to " + file.string() + " (" +
                   (problem.empty() ? "the file cannot be written" : problem) + "): " + keys);
        pending.clear();
        troubleSaid = false;
    }
};

ProgressStore::ProgressStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProgressStore::~ProgressStore() {
    if (impl_) impl_->finalFlush();
}

std::unique_ptr<ProgressStore> ProgressStore::make(std::unique_ptr<Impl> impl) {
    if (!impl->db || !impl->prepare()) return nullptr;
    return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(impl)));
}

std::unique_ptr<ProgressStore> ProgressStore::open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::open(file, kTables, kLabel);
    impl->file = file;
    if (!impl->db || !SqliteFile::writable(impl->db.get())) {
        // The game goes on with what it could read; what it sets waits for the disk.
        impl->saving = false;
        impl->retries = true;
        impl->problem = "the file cannot be written";
        impl->troubleSaid = true;  // SqliteFile has said so
        if (!impl->db) impl->db = SqliteFile::openInMemory(kTables, kLabel);
    }
    return make(std::move(impl));
}

std::unique_ptr<ProgressStore> ProgressStore::openForReading(const std::filesystem::path& file,
                                                             std::string& problem) {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::openForReading(file, kTables, kLabel, problem);
    impl->file = file;
    impl->saving = false;
    impl->reader = true;
    return make(std::move(impl));
}

std::unique_ptr<ProgressStore> ProgressStore::openInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::openInMemory(kTables, kLabel);
    return make(std::move(impl));
}

ProgressStore& ProgressStore::current() {
    return Services::ofRunningApplication<ProgressStore>("progress store");
}

int ProgressStore::getInt(std::string_view key, int def) const {
    if (const Entry* e = impl_->kept(key)) return e->type == ValueType::Int ? e->intValue : def;
    sqlite3_stmt* get = impl_->get.get();
    SqliteReset use{get};
    if (!impl_->lookup(key, kIntType) || sqlite3_column_type(get, 1) != SQLITE_INTEGER) return def;
    // A file edited by hand may hold more than 32 bits; that is no value of ours, so it reads as absent.
    const sqlite3_int64 value = sqlite3_column_int64(get, 1);
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : def;
}

std::string ProgressStore::getString(std::string_view key, std::string_view def) const {
    if (const Entry* e = impl_->kept(key))
        return e->type == ValueType::String ? e->stringValue : std::string(def);
    SqliteReset use{impl_->get.get()};
    if (!impl_->lookup(key, kStringType)) return std::string(def);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(impl_->get.get(), 1));
    const int size = sqlite3_column_bytes(impl_->get.get(), 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool ProgressStore::setInt(std::string_view key, int value) {
    Entry entry;
    entry.key = key;
    entry.intValue = value;
    return impl_->write(std::move(entry));
}

bool ProgressStore::setString(std::string_view key, std::string_view value) {
    Entry entry;
    entry.key = key;
    entry.type = ValueType::String;
    entry.stringValue = value;
    return impl_->write(std::move(entry));
}

bool ProgressStore::hasKey(std::string_view key) const {
    if (impl_->kept(key)) return true;
    SqliteReset use{impl_->has.get()};
    sqliteBindText(impl_->has.get(), 1, key);
    const int rc = sqlite3_step(impl_->has.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) impl_->readFailed(key);
    return rc == SQLITE_ROW;
}

std::vector<ProgressStore::Entry> ProgressStore::entries() const {
    std::vector<Entry> out;
    sqlite3_stmt* list = impl_->list.get();
    SqliteReset use{list};
    int rc;
    while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
        Entry entry;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        entry.key.assign(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(list, 0)));
        if (impl_->kept(entry.key)) continue;
        // Read as text before anything else, so the listing shows what the file holds.
        const int columnType = sqlite3_column_type(list, 2);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(list, 2));
        entry.stored.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(list, 2)));
        if (sqlite3_column_int(list, 1) == kStringType) {
            entry.type = ValueType::String;
            entry.stringValue = entry.stored;
            entry.usable = columnType == SQLITE_TEXT;
            if (!entry.usable) entry.problem = "not text";
        } else {
            const sqlite3_int64 value = sqlite3_column_int64(list, 2);
            entry.usable = columnType == SQLITE_INTEGER && value >= INT_MIN && value <= INT_MAX;
            entry.intValue = entry.usable ? static_cast<int>(value) : 0;
            if (columnType == SQLITE_INTEGER && !entry.usable)
                entry.problem = "beyond the 32-bit range";
            else if (!entry.usable)
                entry.problem =
                    columnType == SQLITE_TEXT ? "text under an integer key" : "not a whole number";
        }
        out.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) impl_->readFailed("(every key)");
    for (const auto& [key, entry] : impl_->pending) {
        Entry copy = entry;
        copy.stored = copy.type == ValueType::String ? copy.stringValue : std::to_string(copy.intValue);
        out.push_back(std::move(copy));
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

const std::filesystem::path& ProgressStore::file() const {
    return impl_->file;
}

std::size_t ProgressStore::unsavedCount() const {
    return impl_->pending.size();
}

bool ProgressStore::saveNow() {
    return impl_->flush(true);
}

}  // namespace platform
