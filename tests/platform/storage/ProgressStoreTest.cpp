// The progress store against a real SQLite file: values, types, hostile keys, damaged files,
// file modes and a process killed between writes.
#include "platform/storage/ProgressStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::ProgressStore;
using topple::testing::ScratchDir;

namespace {

// Log lines belong to the whole process, so the count covers everything logged since the last
// Log::clear(), across several opens of a store.
std::vector<std::string> errorLines() {
    std::vector<std::string> out;
    for (const auto& line : Log::lines())
        if (line.level == LogLevel::Error) out.push_back(line.text);
    return out;
}

// Finds copies of progress.sqlite3 only. A journal moved aside with its database ends in "-wal"
// and is skipped, so each damaged file counts once. Directory order is unspecified, so a caller
// expecting several copies must not rely on their positions.
std::vector<fs::path> corruptCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().starts_with("progress.sqlite3.corrupt-") &&
            !entry.path().filename().string().ends_with("-wal"))
            out.push_back(entry.path());
    return out;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators skip no whitespace, and with binary mode this makes the result fit
    // for byte-for-byte comparison.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

unsigned modeOf(const fs::path& file) {
    struct stat info {};
    // If stat fails, the zeroed struct gives mode 0, which also fails the caller's comparison
    // instead of passing on leftover bytes.
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 0777;
}

class ProgressStoreTest : public ::testing::Test {
  protected:
    // The log outlives each test, so without this an error from an earlier test would be counted
    // in the next one.
    void SetUp() override { Log::clear(); }
    fs::path file() const { return dir / "progress.sqlite3"; }
    // GoogleTest builds a new fixture for every test, so each starts with its own directory and no
    // store file.
    ScratchDir dir;
};

}  // namespace

TEST_F(ProgressStoreTest, ValuesSurviveReopeningAndAbsentKeysReadAsDefaults) {
    {
        auto store = ProgressStore::open(file());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->getInt("currentlevel"), 0);
        EXPECT_EQ(store->getInt("currentlevel", 7), 7);
        EXPECT_EQ(store->getString("SOUND_ON", "true"), "true");
        EXPECT_EQ(store->getString("SOUND_ON"), "");
        // The two ends of the int range must be stored, not mistaken for values out of range.
        EXPECT_TRUE(store->setInt("min", INT_MIN));
        EXPECT_TRUE(store->setInt("max", INT_MAX));
        EXPECT_TRUE(store->setInt("currentlevel", 3));
        // A second set of the same key replaces the first: after reopening the value is 4, not 3.
        EXPECT_TRUE(store->setInt("currentlevel", 4));
        EXPECT_TRUE(store->setString("SOUND_ON", "false"));
        EXPECT_TRUE(store->setString("empty", ""));
        // The length is given because the text holds a zero byte, where a plain C string would
        // end. In UTF-8 the accented letter takes two bytes, and the zero, the x and the two
        // quotes make six.
        EXPECT_TRUE(store->setString("text", std::string("é\0x'\"", 6)));
    }
    // The first store was closed at the end of its scope, so these values can only come from the
    // file.
    auto store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("min"), INT_MIN);
    EXPECT_EQ(store->getInt("max"), INT_MAX);
    EXPECT_EQ(store->getInt("currentlevel"), 4);
    EXPECT_EQ(store->getString("SOUND_ON", "true"), "false");
    // A stored empty string is a value, so the default "unset" must not replace it.
    EXPECT_EQ(store->getString("empty", "unset"), "");
    EXPECT_EQ(store->getString("text"), std::string("é\0x'\"", 6));
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(ProgressStoreTest, HasKeySeesValuesOfEitherTypeOnly) {
    auto store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->hasKey("currentlevel"));
    // Both values equal what the getters return for an absent key, so only hasKey can tell that
    // they were stored.
    store->setInt("currentlevel", 0);
    store->setString("SOUND_ON", "");
    EXPECT_TRUE(store->hasKey("currentlevel"));
    EXPECT_TRUE(store->hasKey("SOUND_ON"));
    // Keys match exactly: neither another case nor a trailing space finds the stored key.
    EXPECT_FALSE(store->hasKey("CURRENTLEVEL"));
    EXPECT_FALSE(store->hasKey("currentlevel "));
}

TEST_F(ProgressStoreTest, AKeyHoldsOneTypeAndTheOtherReadsAsTheDefault) {
    auto store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    store->setString("n", "12");
    EXPECT_EQ(store->getInt("n", 5), 5);
    EXPECT_EQ(store->getString("n"), "12");
    // Setting the other type replaces the value instead of adding a second one beside it, which is
    // why entries() lists one entry below.
    store->setInt("n", 9);
    EXPECT_EQ(store->getInt("n"), 9);
    EXPECT_EQ(store->getString("n", "none"), "none");

    const auto entries = store->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, ProgressStore::ValueType::Int);
    EXPECT_EQ(entries[0].intValue, 9);
}

TEST_F(ProgressStoreTest, HostileKeysAndValuesAreStoredAsPlainText) {
    // Pasted into a statement, the quote and bracket would end the value and the rest would run as
    // SQL. The key "before" and the count of three entries show that the table was not touched.
    const std::string hostile = "a'); DROP TABLE prefs;--";
    {
        auto store = ProgressStore::open(file());
        ASSERT_TRUE(store);
        store->setInt("before", 1);
        EXPECT_TRUE(store->setInt(hostile, 42));
        EXPECT_TRUE(store->setString("b\"; DELETE FROM prefs; --", hostile));
        EXPECT_EQ(store->getInt(hostile), 42);
        EXPECT_TRUE(store->hasKey(hostile));
    }
    auto store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt(hostile), 42);
    EXPECT_EQ(store->getString("b\"; DELETE FROM prefs; --"), hostile);
    EXPECT_EQ(store->getInt("before"), 1);
    EXPECT_EQ(store->entries().size(), 3u);
    EXPECT_TRUE(errorLines().empty());
}

TEST_F(ProgressStoreTest, HandEditedIntegersBeyond32BitsOrOfTheWrongKindReadAsTheDefault) {
    // Opening creates the file and its prefs table. The temporary store is gone by the end of this
    // statement, so the raw connection below has the file to itself.
    ASSERT_TRUE(ProgressStore::open(file()));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        // 4294967298 is 2^32 + 2, so cutting it to 32 bits would give 2; reading 7 shows that the
        // range is checked. The row 'fine' has the same middle column and reads as -5, so the
        // other two are refused for their values alone.
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO prefs VALUES ('big', 0, 4294967298), ('text', 0, 'abc'), "
                               "('fine', 0, -5)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("big", 7), 7);
    EXPECT_EQ(store->getInt("text", 7), 7);
    EXPECT_EQ(store->getInt("fine", 7), -5);
}

TEST_F(ProgressStoreTest, EntriesListEveryKeySortedByKey) {
    auto store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    store->setInt("STARS_LEVEL10", 2);
    store->setString("SOUND_ON", "true");
    store->setInt("PlayLevel", 5);
    store->setInt("STARS_LEVEL2", 3);
    const auto entries = store->entries();
    std::vector<std::string> keys;
    for (const auto& entry : entries) keys.push_back(entry.key);
    // The order is by character, not by number or insertion: "STARS_LEVEL10" comes before
    // "STARS_LEVEL2" because '1' sorts before '2'. The indexes used below depend on it: 1 is
    // SOUND_ON and 3 is STARS_LEVEL2.
    EXPECT_EQ(keys, (std::vector<std::string>{"PlayLevel", "SOUND_ON", "STARS_LEVEL10", "STARS_LEVEL2"}));
    EXPECT_EQ(entries[1].type, ProgressStore::ValueType::String);
    EXPECT_EQ(entries[1].stringValue, "true");
    EXPECT_EQ(entries[3].intValue, 3);
}

TEST_F(ProgressStoreTest, GarbageFileIsKeptAsideAndAFreshStoreStartsWithOneErrorLine) {
    const std::string garbage =
        "this is not a database, just bytes \x01\x02\x03 and more bytes to fill a header";
    writeAll(file(), garbage);

    auto store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    const auto copies = corruptCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readAll(copies[0]), garbage);
    const auto errors = errorLines();
    ASSERT_EQ(errors.size(), 1u);
    // The error line must give the path of the copy, so that the old file can be found.
    EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos) << errors[0];

    EXPECT_FALSE(store->hasKey("currentlevel"));
    EXPECT_TRUE(store->setInt("currentlevel", 2));
    // Closed explicitly first, because the assignment below would run open() while the old store
    // still held the file.
    store.reset();
    store = ProgressStore::open(file());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("currentlevel"), 2);
    // Still the one line from the first open: the fresh file was accepted and not set aside in its
    // turn.
    EXPECT_EQ(errorLines().size(), 1u);
}

TEST_F(ProgressStoreTest, TableOfAnotherShapeOrDamagedPagesAreKeptAside) {
    const fs::path otherShape = dir / "shape.sqlite3";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(otherShape.c_str(), &db), SQLITE_OK);
        // This is a sound SQLite file whose prefs table has two columns instead of the store's
        // three, so only a check of the table's shape can reject it.
        sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, v INTEGER); INSERT INTO prefs VALUES ('x', 1);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const fs::path damaged = dir / "damaged.sqlite3";
    {
        auto store = ProgressStore::open(damaged);
        ASSERT_TRUE(store);
        // Enough rows to spread over many pages. The scope then closes the store, and SQLite moves
        // the journal into the main file when its last connection closes, so the bytes read below
        // include the rows.
        for (int i = 0; i < 2000; ++i) store->setInt("STARS_LEVEL" + std::to_string(i), i % 4);
    }
    std::string bytes = readAll(damaged);
    ASSERT_GT(bytes.size(), 4u * 4096u);
    // Overwrites bytes 4104 to 12287, which with 4096-byte pages is nearly all of pages two and
    // three. Page one keeps its valid header, so the damage shows only when the later pages are
    // examined.
    for (std::size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    writeAll(damaged, bytes);

    for (const fs::path& bad : {otherShape, damaged}) {
        SCOPED_TRACE(bad.filename().string());
        Log::clear();
        auto store = ProgressStore::open(bad);
        ASSERT_TRUE(store);
        EXPECT_EQ(errorLines().size(), 1u);
        EXPECT_TRUE(store->entries().empty());
        EXPECT_TRUE(store->setInt("currentlevel", 1));
        bool kept = false;
        // The prefix starts with the bad file's own name, so the copy kept for the first file
        // cannot satisfy the check for the second.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            kept |= entry.path().filename().string().starts_with(bad.filename().string() + ".corrupt-");
        EXPECT_TRUE(kept);
    }
}

TEST_F(ProgressStoreTest, SecondDamagedFileInTheSameSecondDoesNotOverwriteTheFirstCopy) {
    // The two files differ only in their fill letter, which tells the copies apart later. The
    // opens follow each other at once, so a copy name built from whole seconds alone could repeat.
    writeAll(file(), std::string(600, 'x'));
    ASSERT_TRUE(ProgressStore::open(file()));
    writeAll(file(), std::string(600, 'y'));
    ASSERT_TRUE(ProgressStore::open(file()));
    auto copies = corruptCopies(dir.path());
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> contents{readAll(copies[0]), readAll(copies[1])};
    // Directory order is unspecified, so the contents are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(600, 'x'), std::string(600, 'y')}));
}

TEST_F(ProgressStoreTest, FilesAreReadableByTheirOwnerOnly) {
    const mode_t old = ::umask(0);  // the store must not rely on the user's umask
    auto store = ProgressStore::open(dir / "sub" / "progress.sqlite3");
    ::umask(old);
    // Checked only after the umask is restored: a failing ASSERT leaves the test at once and would
    // pass a umask of 0 on to later tests.
    ASSERT_TRUE(store);
    store->setInt("currentlevel", 1);
    EXPECT_EQ(modeOf(dir / "sub" / "progress.sqlite3"), 0600u);
    // The journal has to be checked while the store is open, since SQLite normally deletes it when
    // the last connection closes.
    EXPECT_EQ(modeOf(dir / "sub" / "progress.sqlite3-wal"), 0600u);
    EXPECT_EQ(modeOf(dir / "sub"), 0700u);

    // A store left readable by others, say by an older copy of the game, is tightened.
    store.reset();
    ::chmod((dir / "sub" / "progress.sqlite3").c_str(), 0644);
    // Opening alone must tighten the mode; nothing is written here.
    ASSERT_TRUE(ProgressStore::open(dir / "sub" / "progress.sqlite3"));
    EXPECT_EQ(modeOf(dir / "sub" / "progress.sqlite3"), 0600u);
}

// A child writes numbered keys and reports each one through a pipe once its set has returned;
// the parent kills it mid-sequence, then every reported value must be in the reopened store.
TEST_F(ProgressStoreTest, AKilledWriterLosesNoCommittedValue) {
    for (bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed with SIGKILL" : "ended with _exit");
        std::error_code ec;
        // The second round writes the same keys and values as the first, so a leftover database or
        // journal could hide a lost write. The error code keeps a missing file from throwing.
        fs::remove(file(), ec);
        fs::remove(file().string() + "-wal", ec);
        fs::remove(file().string() + "-shm", ec);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves through _exit on every path, so it never returns into GoogleTest or
        // runs the fixture's destructors, which belong to the parent. Codes 2, 3 and 4 stand for a
        // failed open, set and report.
        if (child == 0) {
            ::close(fds[0]);
            Log::setEcho(false);
            auto store = ProgressStore::open(file());
            if (!store) ::_exit(2);
            for (int i = 0; i < 100000; ++i) {
                if (!store->setInt("k" + std::to_string(i), i * 7)) ::_exit(3);
                if (i % 3 == 0 && !store->setString("s" + std::to_string(i), std::to_string(i))) ::_exit(3);
                // The number is sent only after its sets have returned, so a reported i promises
                // "k" + i and, for multiples of three, "s" + i as well. Pipe writes this small are
                // atomic, so the parent never reads half a number.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
                if (!killed && i == 40) ::_exit(0);  // no destructor, no checkpoint
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        int last = -1, value = 0;
        // The read returns 0 once no write end is open, which is why the parent closed its own.
        // After the kill the loop still drains what the pipe holds, so last may end well above 60,
        // and those values must be found too.
        while (::read(fds[0], &value, sizeof value) == sizeof value) {
            last = value;
            if (killed && last == 60) ::kill(child, SIGKILL);
        }
        ::close(fds[0]);
        // The child must be reaped before the store is reopened: by then it no longer writes or
        // holds locks on the file.
        int status = 0;
        ::waitpid(child, &status, 0);
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status));
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(last, 40);
        }
        // Without this, a child that reported nothing would leave last at -1 and the loop below
        // would pass without checking a key.
        ASSERT_GE(last, 40);

        Log::clear();
        // The child closed nothing, so values still in the journal have to be recovered by this
        // open, without an error line.
        auto store = ProgressStore::open(file());
        ASSERT_TRUE(store);
        EXPECT_TRUE(errorLines().empty());
        for (int i = 0; i <= last; ++i) {
            // The default is -1 because the value for i = 0 is 0, which a missing key would also
            // return by default. Keys above last may exist, since a set can finish before its
            // report, so they are not checked.
            ASSERT_EQ(store->getInt("k" + std::to_string(i), -1), i * 7) << i;
            if (i % 3 == 0) {
                ASSERT_EQ(store->getString("s" + std::to_string(i)), std::to_string(i)) << i;
            }
        }
    }
}
