// The persistent progress store: string keys holding 32-bit integers or strings, kept in a
// SQLite file (progress.sqlite3 in the data directory) that survives crashes of the game.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProgressStore {
  public:
    enum class ValueType { Int, String };

    // One stored key for listings; `intValue` is meaningful for Int, `stringValue` for String.
    // `usable` is false when the stored value is no value of its type (a hand-edited integer
    // beyond 32 bits, text under an integer key): the game reads it as absent, and `stored`
    // holds what is there, as text.
    struct Entry {
        std::string key;
        ValueType type = ValueType::Int;
        int intValue = 0;
        std::string stringValue;
        bool usable = true;
        std::string stored;
        std::string problem;  // why it is not usable
    };

    // Opens or creates the store in `file` (WAL journal, every set synced to disk, mode 0600).
    // A really damaged file is kept aside under a timestamped name and a fresh store starts,
    // with one error line. When the disk cannot take writes now (full, failing, read-only, no
    // permission) the file is read as it is and left in place; sets are kept in memory, retried,
    // and whatever is still unsaved when the store closes is named in one error line. Never null.
    static std::unique_ptr<ProgressStore> open(const std::filesystem::path& file);
    // Opens the store in `file` for reading only: nothing in its folder is created or changed,
    // and a missing file reads as empty. Null, with `problem` saying why, when it cannot be read.
    static std::unique_ptr<ProgressStore> openForReading(const std::filesystem::path& file,
                                                         std::string& problem);
    // A store that lives for this run only.
    static std::unique_ptr<ProgressStore> openInMemory();

    // The store installed in the running application (see Installed); the program stops with
    // one line saying so when there is none, since a run without its store is set up wrong.
    static ProgressStore& current();

    ~ProgressStore();
    ProgressStore(const ProgressStore&) = delete;
    ProgressStore& operator=(const ProgressStore&) = delete;

    // A key holds one type at a time: reading it as the other type yields the default, as does an
    // absent key.
    int getInt(std::string_view key, int def = 0) const;
    std::string getString(std::string_view key, std::string_view def = "") const;
    // Each set is its own committed transaction and replaces any value of either type. False when
    // the value is not on disk yet: it is still read back, kept and retried with every later set
    // and on closing (one error line when the trouble starts, one when the values are saved).
    bool setInt(std::string_view key, int value);
    bool setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    // Every stored key, sorted by key (byte order).
    std::vector<Entry> entries() const;

    // Where the store lives; empty for an in-memory store.
    const std::filesystem::path& file() const;
    // Sets not on disk yet.
    std::size_t unsavedCount() const;
    // Tries at once to write the kept sets; true when nothing waits any more.
    bool saveNow();

  private:
    struct Impl;
    explicit ProgressStore(std::unique_ptr<Impl> impl);
    static std::unique_ptr<ProgressStore> make(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
