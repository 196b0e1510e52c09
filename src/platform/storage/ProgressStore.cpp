// The progress store on SQLite: one table of (key, type, value), read whole into memory when the
// file opens, so that no read ever waits on the disk or on another program's lock. Changes are
// operations kept in order until a transaction has merged them onto what the file holds; every
// value is bound as a statement parameter.
#include "platform/storage/ProgressStore.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <set>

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
// How long closing waits for another program's lock before naming what stays unsaved.
constexpr int kCloseLockWaitMs = 1500;

const std::array<SqliteTable, 1> kTables{{
    {"prefs",
     {"key", "type", "value"},
     "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value NOT NULL) WITHOUT "
     "ROWID"},
}};

using Entry = ProgressStore::Entry;
using ValueType = ProgressStore::ValueType;
using Table = std::map<std::string, Entry, std::less<>>;

int addCapped(int value, int step) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + step, INT_MIN, INT_MAX));
}

Entry intEntry(std::string_view key, int value) {
    Entry e;
    e.key = key;
    e.intValue = value;
    e.stored = std::to_string(value);
    return e;
}

// One change as the game asked for it. `blind` marks a set made while the file was unread: it
// was computed from defaults, so it does not replace a value the file turns out to hold.
struct Operation {
    enum class Kind { Set, Add, Raise };
    Kind kind = Kind::Set;
    Entry value;  // the key, and for a set the whole value; for add the step, for raise the best
    std::string countKey;
    int mark = 0;
    bool blind = false;
};

// Where operations land: the table in memory, or the file inside a transaction.
class Target {
  public:
    virtual ~Target() = default;
    virtual std::optional<Entry> read(const std::string& key) = 0;
    virtual bool write(const Entry& entry) = 0;
};

std::optional<int> usableInt(const std::optional<Entry>& e) {
    if (!e || !e->usable || e->type != ValueType::Int) return std::nullopt;
    return e->intValue;
}

// The one place the merge rules live: a set replaces, a counter adds, a best keeps the best.
bool apply(const Operation& op, Target& target) {
    const std::string& key = op.value.key;
    switch (op.kind) {
        case Operation::Kind::Set:
            return target.write(op.value);
        case Operation::Kind::Add:
            return target.write(
                intEntry(key, addCapped(usableInt(target.read(key)).value_or(0), op.value.intValue)));
        case Operation::Kind::Raise: {
            const std::optional<int> before = usableInt(target.read(key));
            if (before && *before >= op.value.intValue) return true;
            if (!target.write(intEntry(key, op.value.intValue))) return false;
            if (op.countKey.empty() || before.value_or(0) >= op.mark || op.value.intValue < op.mark)
                return true;
            return target.write(
                intEntry(op.countKey, addCapped(usableInt(target.read(op.countKey)).value_or(0), 1)));
        }
    }
    return false;
}

class MemoryTarget : public Target {
  public:
    explicit MemoryTarget(Table& table) : table_(table) {}
    std::optional<Entry> read(const std::string& key) override {
        const auto it = table_.find(key);
        return it == table_.end() ? std::nullopt : std::optional<Entry>(it->second);
    }
    bool write(const Entry& entry) override {
        table_[entry.key] = entry;
        return true;
    }

  private:
    Table& table_;
};

// Reads one row as the listing shows it: what the file holds, and whether the game can use it.
Entry rowEntry(sqlite3_stmt* s, int keyColumn) {
    Entry entry;
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s, keyColumn));
    entry.key.assign(key ? key : "", static_cast<std::size_t>(sqlite3_column_bytes(s, keyColumn)));
    const int typeColumn = keyColumn + 1, valueColumn = keyColumn + 2;
    // Read as text before anything else, so the listing shows what the file holds.
    const int columnType = sqlite3_column_type(s, valueColumn);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, valueColumn));
    entry.stored.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, valueColumn)));
    if (sqlite3_column_int(s, typeColumn) == kStringType) {
        entry.type = ValueType::String;
        entry.stringValue = entry.stored;
        entry.usable = columnType == SQLITE_TEXT;
        if (!entry.usable) entry.problem = "not text";
    } else {
        const sqlite3_int64 value = sqlite3_column_int64(s, valueColumn);
        // A file edited by hand may hold more than 32 bits; that is no value of ours.
        entry.usable = columnType == SQLITE_INTEGER && value >= INT_MIN && value <= INT_MAX;
        entry.intValue = entry.usable ? static_cast<int>(value) : 0;
        if (columnType == SQLITE_INTEGER && !entry.usable)
            entry.problem = "beyond the 32-bit range";
        else if (!entry.usable)
            entry.problem = columnType == SQLITE_TEXT ? "text under an integer key" : "not a whole number";
    }
    return entry;
}

// The file inside one transaction: reads see the transaction's own writes.
class FileTarget : public Target {
  public:
    FileTarget(sqlite3_stmt* get, sqlite3_stmt* set, Table& written)
        : get_(get), set_(set), written_(written) {}
    std::optional<Entry> read(const std::string& key) override {
        SqliteReset use{get_};
        sqliteBindText(get_, 1, key);
        const int rc = sqlite3_step(get_);
        if (rc == SQLITE_ROW) return rowEntry(get_, 0);
        if (rc != SQLITE_DONE) failed_ = rc;
        return std::nullopt;
    }
    bool write(const Entry& entry) override {
        SqliteReset use{set_};
        sqliteBindText(set_, 1, entry.key);
        const bool text = entry.type == ValueType::String;
        sqlite3_bind_int(set_, 2, text ? kStringType : kIntType);
        if (text)
            sqliteBindText(set_, 3, entry.stringValue);
        else
            sqlite3_bind_int(set_, 3, entry.intValue);
        const int rc = sqlite3_step(set_);
        if (rc != SQLITE_DONE) {
            failed_ = rc;
            return false;
        }
        Entry copy = entry;
        copy.stored = text ? entry.stringValue : std::to_string(entry.intValue);
        written_[entry.key] = std::move(copy);
        return true;
    }
    int failed() const { return failed_; }

  private:
    sqlite3_stmt* get_;
    sqlite3_stmt* set_;
    Table& written_;
    int failed_ = 0;
};

}  // namespace

struct ProgressStore::Impl {
    SqliteDb db;
    std::filesystem::path file;
    SqliteStatement get, set, list;
    bool memoryOnly = false;  // an in-memory store: every change is done at once
    bool reader = false;      // opened for reading: every change is refused
    bool read = false;        // `truth` holds what the file held when it was last read
    bool writable = false;    // `db` takes writes
    Table truth;              // the file as last read, and as written since
    Table view;               // what the game reads: `truth` with the kept operations applied
    std::vector<Operation> kept;
    int ticks = 0;
    bool batched = false;  // changes wait for the end of the frame, and go in one transaction
    bool failing = false;  // the last write failed: the next waits for the retry
    bool troubleSaid = false;
    std::string problem;

    bool prepare() {
        get = SqliteFile::prepare(db.get(), "SELECT key, type, value FROM prefs WHERE key = ?1", kLabel);
        set = SqliteFile::prepare(
            db.get(),
            "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
            kLabel);
        list = SqliteFile::prepare(db.get(), "SELECT key, type, value FROM prefs ORDER BY key", kLabel);
        return get && set && list;
    }

    void dropFile() {
        get.reset();
        set.reset();
        list.reset();
        db.reset();
        writable = false;
    }

    // Every row of the file; nothing when it cannot be read through.
    std::optional<Table> readAll() {
        Table rows;
        sqlite3_stmt* s = list.get();
        SqliteReset use{s};
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Entry e = rowEntry(s, 0);
            std::string key = e.key;
            rows.emplace(std::move(key), std::move(e));
        }
        if (rc != SQLITE_DONE) return std::nullopt;
        return rows;
    }

    void rebuildView() {
        view = truth;
        MemoryTarget target{view};
        for (const Operation& op : kept) apply(op, target);
    }

    // Takes `fresh` as the store's file, reading it whole. The first read settles the sets made
    // blind: a key the file holds keeps its value, and the line names the sets given up.
    bool adopt(SqliteDb fresh) {
        SqliteDb old = std::move(db);
        db = std::move(fresh);
        std::optional<Table> rows;
        if (prepare()) rows = readAll();
        if (!rows) {
            dropFile();
            db = std::move(old);
            if (db && !prepare()) dropFile();
            return false;
        }
        old.reset();
        writable = SqliteFile::writable(db.get());
        if (writable) sqlite3_busy_timeout(db.get(), 0);  // a busy file is retried, never waited for
        truth = std::move(*rows);
        std::vector<std::string> givenUp;
        std::erase_if(kept, [&](const Operation& op) {
            if (!op.blind || op.kind != Operation::Kind::Set || !truth.contains(op.value.key)) return false;
            if (std::find(givenUp.begin(), givenUp.end(), op.value.key) == givenUp.end())
                givenUp.push_back(op.value.key);
            return true;
        });
        for (Operation& op : kept) op.blind = false;
        if (!givenUp.empty()) {
            std::string keys;
            for (const auto& k : givenUp) keys += (keys.empty() ? "" : ", ") + k;
            Log::error(std::string(kLabel) + ": " + file.string() +
                       " can be read now; it keeps its own values of what this run set before it could read "
                       "them: " +
                       keys);
        }
        read = true;
        rebuildView();
        return true;
    }

    // Opens the file again once it may have recovered; never waits on a lock beyond `lockWaitMs`.
    bool reopen(int lockWaitMs) {
        std::string why;
        SqliteDb fresh = SqliteFile::open(file, kTables, kLabel, /*quiet=*/true, lockWaitMs, &why);
        if (!fresh) {
            if (!why.empty()) problem = why;
            return false;
        }
        if (!SqliteFile::writable(fresh.get())) {
            if (!read) adopt(std::move(fresh));  // what it holds is worth knowing even unwritable
            return false;
        }
        return adopt(std::move(fresh));
    }

    void trouble(const std::string& why) {
        problem = why;
        if (troubleSaid) return;
        troubleSaid = true;
        Log::error(std::string(kLabel) + ": " + file.string() + " cannot take changes now (" + why +
                   "); they are kept and retried");
    }

    std::string reasonOf(int rc) const {
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "another program holds it locked";
        if (primary == SQLITE_FULL) return "the disk is full";
        if (primary == SQLITE_READONLY) return "it is read-only";
        return db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    }

    // Writes every kept operation in one transaction, merged onto what the file holds.
    bool flush(int lockWaitMs, bool mayReopen) {
        if (kept.empty()) return true;
        if (!read || !writable) {
            if (!mayReopen || !reopen(lockWaitMs)) return false;
        }
        sqlite3* d = db.get();
        sqlite3_busy_timeout(d, lockWaitMs);
        int rc = sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        Table written;
        FileTarget target{get.get(), set.get(), written};
        if (rc == SQLITE_OK)
            for (const Operation& op : kept)
                if (!apply(op, target) || target.failed()) {
                    rc = target.failed() ? target.failed() : SQLITE_ERROR;
                    break;
                }
        if (rc == SQLITE_OK) rc = sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(d, 0);
        if (rc != SQLITE_OK) {
            const std::string why = reasonOf(rc);
            if (sqlite3_get_autocommit(d) == 0) sqlite3_exec(d, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!SqliteFile::isFaultOfTheMoment(rc)) {
                // Not the disk's trouble: the file refuses these values, and retrying cannot help.
                Log::error(std::string(kLabel) + ": cannot write " + keysOfKept() + " (" + why + ")");
                kept.clear();
                rebuildView();
                return false;
            }
            trouble(why);
            failing = true;
            return false;
        }
        failing = false;
        if (troubleSaid)
            Log::info(std::string(kLabel) + ": the kept changes (" + std::to_string(unsavedKeys().size()) +
                      ") are saved now");
        for (auto& [key, entry] : written) truth[key] = std::move(entry);
        kept.clear();
        view = truth;
        troubleSaid = false;
        return true;
    }

    std::set<std::string> unsavedKeys() const {
        std::set<std::string> keys;
        for (const Operation& op : kept) {
            keys.insert(op.value.key);
            if (op.kind == Operation::Kind::Raise && !op.countKey.empty()) keys.insert(op.countKey);
        }
        return keys;
    }

    std::string keysOfKept() const {
        std::string keys;
        for (const auto& k : unsavedKeys()) keys += (keys.empty() ? "" : ", ") + k;
        return keys;
    }

    bool change(Operation op) {
        if (reader) {
            Log::error(std::string(kLabel) + ": cannot write \"" + op.value.key +
                       "\" (opened for reading only)");
            return false;
        }
        if (memoryOnly) {
            MemoryTarget target{truth};
            apply(op, target);
            view = truth;
            return true;
        }
        op.blind = !read;
        kept.push_back(std::move(op));
        MemoryTarget target{view};
        apply(kept.back(), target);
        // Only a file already open is tried here: opening one again is tick()'s, off the game's path.
        if (batched || failing) return false;
        return flush(0, /*mayReopen=*/false);
    }

    // The last try on closing; names what is lost when it fails.
    void finalFlush() {
        if (kept.empty() || flush(kCloseLockWaitMs, /*mayReopen=*/true)) return;
        const std::size_t count = unsavedKeys().size();
        const std::string what =
            count == 1 ? std::string("1 change was") : std::to_string(count) + " changes were";
        Log::error(std::string(kLabel) + ": " + what + " not saved to " + file.string() + " (" +
                   (problem.empty() ? "the file cannot be written" : problem) + "): " + keysOfKept());
        kept.clear();
        troubleSaid = false;
    }
};

ProgressStore::ProgressStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ProgressStore::~ProgressStore() {
    if (impl_) impl_->finalFlush();
}

std::unique_ptr<ProgressStore> ProgressStore::make(std::unique_ptr<Impl> impl) {
    return std::unique_ptr<ProgressStore>(new ProgressStore(std::move(impl)));
}

std::unique_ptr<ProgressStore> ProgressStore::open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    std::string why;
    SqliteDb db = SqliteFile::open(file, kTables, kLabel, /*quiet=*/false, 250, &why);
    // SqliteFile has said what is wrong, when anything is; the store goes on with what it read.
    impl->troubleSaid = !why.empty();
    impl->problem = why;
    if (db && !impl->adopt(std::move(db))) {
        impl->problem = "it cannot be read through";
        if (!impl->troubleSaid)
            Log::error(std::string(kLabel) + ": " + file.string() +
                       " cannot be read through now; changes are kept for a retry");
        impl->troubleSaid = true;
    }
    return make(std::move(impl));
}

std::unique_ptr<ProgressStore> ProgressStore::openForReading(const std::filesystem::path& file,
                                                             std::string& problem) {
    auto impl = std::make_unique<Impl>();
    impl->file = file;
    impl->reader = true;
    impl->db = SqliteFile::openForReading(file, kTables, kLabel, problem);
    if (!impl->db) return nullptr;
    std::optional<Table> rows;
    if (impl->prepare()) rows = impl->readAll();
    if (!rows) {
        problem = file.string() + " cannot be read (" + sqlite3_errmsg(impl->db.get()) + ")";
        return nullptr;
    }
    impl->truth = std::move(*rows);
    impl->view = impl->truth;
    impl->read = true;
    impl->dropFile();
    return make(std::move(impl));
}

std::unique_ptr<ProgressStore> ProgressStore::openInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->memoryOnly = true;
    impl->read = true;
    return make(std::move(impl));
}

ProgressStore& ProgressStore::current() {
    return Services::ofRunningApplication<ProgressStore>("progress store");
}

int ProgressStore::getInt(std::string_view key, int def) const {
    const auto it = impl_->view.find(key);
    if (it == impl_->view.end() || !it->second.usable || it->second.type != ValueType::Int) return def;
    return it->second.intValue;
}

std::string ProgressStore::getString(std::string_view key, std::string_view def) const {
    const auto it = impl_->view.find(key);
    if (it == impl_->view.end() || !it->second.usable || it->second.type != ValueType::String)
        return std::string(def);
    return it->second.stringValue;
}

bool ProgressStore::setInt(std::string_view key, int value) {
    Operation op;
    op.value = intEntry(key, value);
    return impl_->change(std::move(op));
}

bool ProgressStore::setString(std::string_view key, std::string_view value) {
    Operation op;
    op.value.key = key;
    op.value.type = ValueType::String;
    op.value.stringValue = value;
    op.value.stored = value;
    return impl_->change(std::move(op));
}

bool ProgressStore::addInt(std::string_view key, int step) {
    Operation op;
    op.kind = Operation::Kind::Add;
    op.value = intEntry(key, step);
    return impl_->change(std::move(op));
}

bool ProgressStore::raiseInt(std::string_view key, int value, std::string_view countKey, int mark) {
    Operation op;
    op.kind = Operation::Kind::Raise;
    op.value = intEntry(key, value);
    op.countKey = countKey;
    op.mark = mark;
    return impl_->change(std::move(op));
}

bool ProgressStore::hasKey(std::string_view key) const {
    return impl_->view.find(key) != impl_->view.end();
}

std::vector<ProgressStore::Entry> ProgressStore::entries() const {
    std::vector<Entry> out;
    out.reserve(impl_->view.size());
    for (const auto& [key, entry] : impl_->view) out.push_back(entry);
    return out;  // the map keeps byte order of keys
}

const std::filesystem::path& ProgressStore::file() const {
    return impl_->file;
}

std::size_t ProgressStore::unsavedCount() const {
    return impl_->unsavedKeys().size();
}

bool ProgressStore::hasRead() const {
    return impl_->read;
}

bool ProgressStore::saveNow(int lockWaitMs) {
    if (impl_->reader || impl_->memoryOnly) return impl_->kept.empty();
    if (impl_->kept.empty()) {
        if (!impl_->read) impl_->reopen(lockWaitMs);
        return true;
    }
    return impl_->flush(lockWaitMs, /*mayReopen=*/true);
}

const std::string& ProgressStore::problem() const {
    return impl_->problem;
}

void ProgressStore::discardUnsaved() {
    impl_->kept.clear();
    impl_->rebuildView();
    impl_->troubleSaid = false;
}

void ProgressStore::tick() {
    Impl& i = *impl_;
    if (i.reader || i.memoryOnly) return;
    const bool retryDue = ++i.ticks % retryFrames == 0;
    if (i.kept.empty()) {
        if (!i.read && retryDue) i.reopen(0);  // nothing to write, but the game should see the file
        return;
    }
    // The frame's changes in one transaction; after a failure, only every retryFrames frames.
    if (retryDue)
        i.flush(0, /*mayReopen=*/true);
    else if (i.batched && !i.failing && i.read && i.writable)
        i.flush(0, /*mayReopen=*/false);
}

void ProgressStore::batchByFrame() {
    impl_->batched = true;
}

}  // namespace platform
