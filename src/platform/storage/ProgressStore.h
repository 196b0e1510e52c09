// The persistent progress store: string keys holding 32-bit integers or strings, kept in a
// SQLite file (progress.sqlite3 in the data directory) that survives crashes of the game.
// What the file held when it was read is the truth: changes are kept as operations (set, add,
// raise) and merged onto what the file holds when they are written, so nothing goes back.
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

    // Opens or creates the store in `file` (WAL journal, every change synced to disk, mode 0600).
    // A really damaged file is kept aside under a timestamped name and a fresh store starts,
    // with one error line. When the disk cannot take writes now (full, failing, read-only, no
    // permission, locked by another program) the file is read as it is and left in place;
    // changes are kept in memory and retried without ever waiting on a lock. When the file
    // cannot even be read, nothing is written to it until it has been read; then the kept
    // changes are merged onto what it holds, and a plain set of a key it already holds is given
    // up (one line names them). What is still unsaved when the store closes is named in one
    // error line. Never null.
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
    // Each change is its own committed transaction, read back at once. False when it is not on
    // disk yet: it is kept and retried with every later change, by tick() and on closing (one
    // error line when the trouble starts, one when the values are saved).
    // A set replaces any value of either type.
    bool setInt(std::string_view key, int value);
    bool setString(std::string_view key, std::string_view value);
    // A counter: adds `step` to what the file holds at the moment of writing (absent or not an
    // integer counts as 0), held within the 32-bit range, so that concurrent games add up.
    bool addInt(std::string_view key, int step);
    // A best: keeps the larger of `value` and what the file holds. When `countKey` is given and
    // this raise takes the value from below `mark` to `mark` or more, `countKey` gains 1 in the
    // same transaction: a stage reaching three stars is counted once, however many games see it.
    bool raiseInt(std::string_view key, int value, std::string_view countKey = {}, int mark = 0);
    bool hasKey(std::string_view key) const;
    // Every stored key, sorted by key (byte order).
    std::vector<Entry> entries() const;

    // Where the store lives; empty for an in-memory store.
    const std::filesystem::path& file() const;
    // Keys whose changes are not on disk yet.
    std::size_t unsavedCount() const;
    // False while the file has not been read (it could not be at start, and has not been since).
    bool hasRead() const;
    // Tries at once to read the file if it has not been, and to write the kept changes, waiting
    // at most `lockWaitMs` for another program's lock; true when nothing waits any more.
    bool saveNow(int lockWaitMs = 0);
    // Why the kept changes are not on disk, in plain words; empty when nothing is wrong.
    const std::string& problem() const;
    // Drops the changes not on disk yet without a line, for a caller that reports them itself.
    void discardUnsaved();
    // Main thread, at the end of a frame: while changes wait or the file is unread, one attempt
    // every `retryFrames` calls, which never waits on a lock.
    void tick();
    static constexpr int retryFrames = 30;
    // From now on changes are written by tick(), all of a frame's in one transaction, so that a
    // completed stage costs the frame one sync of the disk rather than one per change.
    void batchByFrame();

  private:
    struct Impl;
    explicit ProgressStore(std::unique_ptr<Impl> impl);
    static std::unique_ptr<ProgressStore> make(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
