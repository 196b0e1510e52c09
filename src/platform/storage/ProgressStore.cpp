// The progress store on SQLite: one table of (key, type, value). Every value is bound as a
// statement parameter; statements are prepared once and reused, so a read costs one B-tree lookup.
#include "platform/storage/ProgressStore.h"

#include <array>
#include <climits>

#include "platform/core/Log.h"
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

std::unique_ptr<ProgressStore>& currentStore() {
    static std::unique_ptr<ProgressStore> store;
    return store;
}

}  // namespace

struct ProgressStore::Impl {
    SqliteDb db;
    std::filesystem::path file;
    SqliteStatement get;
    SqliteStatement set;
    SqliteStatement has;
    SqliteStatement list;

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

    bool write(std::string_view key, int type, auto bindValue) {
        SqliteReset use{set.get()};
        sqliteBindText(set.get(), 1, key);
        sqlite3_bind_int(set.get(), 2, type);
        bindValue(set.get());
        if (sqlite3_step(set.get()) == SQLITE_DONE) return true;
        Log::error(std::string(kLabel) + ": cannot write \"" + std::string(key) + "\" (" +
                   sqlite3_errmsg(db.get()) + ")");
        return false;
    }
};

ProgressStore::ProgressStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProgressStore::~ProgressStore() = default;

std::unique_ptr<ProgressStore> ProgressStore::make(std::unique_ptr<Impl> impl) {
    if (!impl->db || !impl->prepare()) return nullptr;
    return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(impl)));
}

std::unique_ptr<ProgressStore> ProgressStore::open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::open(file, kTables, kLabel);
    impl->file = file;
    return make(std::move(impl));
}

std::unique_ptr<ProgressStore> ProgressStore::openInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::openInMemory(kTables, kLabel);
    return make(std::move(impl));
}

ProgressStore& ProgressStore::current() {
    auto& store = currentStore();
    if (!store) {
        store = openInMemory();
        Log::info("progress store: none opened, progress is kept in memory for this run only");
    }
    return *store;
}

void ProgressStore::setCurrent(std::unique_ptr<ProgressStore> store) {
    currentStore() = std::move(store);
}

int ProgressStore::getInt(std::string_view key, int def) const {
    sqlite3_stmt* get = impl_->get.get();
    SqliteReset use{get};
    if (!impl_->lookup(key, kIntType) || sqlite3_column_type(get, 1) != SQLITE_INTEGER) return def;
    // A file edited by hand may hold more than 32 bits; that is no value of ours, so it reads as absent.
    const sqlite3_int64 value = sqlite3_column_int64(get, 1);
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : def;
}

std::string ProgressStore::getString(std::string_view key, std::string_view def) const {
    SqliteReset use{impl_->get.get()};
    if (!impl_->lookup(key, kStringType)) return std::string(def);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(impl_->get.get(), 1));
    const int size = sqlite3_column_bytes(impl_->get.get(), 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

bool ProgressStore::setInt(std::string_view key, int value) {
    return impl_->write(key, kIntType, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value); });
}

bool ProgressStore::setString(std::string_view key, std::string_view value) {
    return impl_->write(key, kStringType, [value](sqlite3_stmt* s) { sqliteBindText(s, 3, value); });
}

bool ProgressStore::hasKey(std::string_view key) const {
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
        if (sqlite3_column_int(list, 1) == kStringType) {
            entry.type = ValueType::String;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(list, 2));
            entry.stringValue.assign(text ? text : "",
                                     static_cast<std::size_t>(sqlite3_column_bytes(list, 2)));
        } else {
            entry.intValue = sqlite3_column_int(list, 2);
        }
        out.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) impl_->readFailed("(every key)");
    return out;
}

const std::filesystem::path& ProgressStore::file() const {
    return impl_->file;
}

}  // namespace platform
