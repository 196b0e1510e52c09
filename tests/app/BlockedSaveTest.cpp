// A save that the game cannot read when it starts: a file of mode 000, another program's
// exclusive lock, a data folder that is not there. The game plays and wins in memory; whether
// the save comes back before the win, after it or never, no value goes back and nothing is
// counted twice. Each play runs in a child process (as "nobody" where the mode must bind).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "catalogue/HandleStages.h"
#include "catalogue/StageModel.h"
#include "platform/storage/ProgressStore.h"
#include "support/ChildProcess.h"
#include "support/LevelRun.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using platform::ProgressStore;
using topple::testing::runInChild;
using topple::testing::ScratchDir;

namespace topple::test {
namespace {

enum class Blocker { Mode000, ExclusiveLock, MissingFolder };
enum class Unblocked { BeforeTheWin, AfterTheWin, Never };

const char* nameOf(Blocker b) {
    return b == Blocker::Mode000         ? "mode 000"
           : b == Blocker::ExclusiveLock ? "exclusive lock"
                                         : "missing folder";
}
const char* nameOf(Unblocked u) {
    return u == Unblocked::BeforeTheWin  ? "unblocked before the win"
           : u == Unblocked::AfterTheWin ? "unblocked after the win"
                                         : "never unblocked";
}

// A save well into the game: stage 0 already rated three stars.
void writeSave(const fs::path& dir) {
    fs::create_directories(dir);
    auto store = ProgressStore::open(dir / "progress.sqlite3");
    store->setInt("currentlevel", 50);
    store->setInt("PlayLevel", 7);
    store->setInt("DESTRUCTION", 500);
    store->setInt("STARS_3", 40);
    store->setInt("STARS_LEVEL0", 3);
    store->setInt("LAST_BULLET", 4);
}

// Another process holding the save in exclusive locking mode, with a write of its own in the
// journal, so that no other process can even read the file until it lets go.
class Locker {
  public:
    explicit Locker(const fs::path& file) {
        if (::pipe(ready_) != 0 || ::pipe(release_) != 0 || ::pipe(done_) != 0) return;
        pid_ = ::fork();
        if (pid_ != 0) return;
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        const int rc = sqlite3_exec(db,
                                    "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE;"
                                    "INSERT INTO prefs VALUES ('lock-probe', 0, 1);"
                                    "DELETE FROM prefs WHERE key = 'lock-probe'; COMMIT;",
                                    nullptr, nullptr, nullptr);
        char c = rc == SQLITE_OK ? 'r' : 'x';
        (void)!::write(ready_[1], &c, 1);
        (void)!::read(release_[0], &c, 1);
        sqlite3_close(db);
        (void)!::write(done_[1], &c, 1);
        ::_exit(0);
    }
    bool holding() {
        char c = 0;
        return pid_ > 0 && ::read(ready_[0], &c, 1) == 1 && c == 'r';
    }
    // Any process: lets go of the file and returns once it has.
    bool release() {
        char c = 'g';
        return ::write(release_[1], &c, 1) == 1 && ::read(done_[0], &c, 1) == 1;
    }
    // Lets go if no one has asked yet: the locker ends on the first request, so one more is harmless.
    ~Locker() {
        if (pid_ <= 0) return;
        char c = 'g';
        (void)!::write(release_[1], &c, 1);
        ::waitpid(pid_, nullptr, 0);
        for (int* p : {ready_, release_, done_}) {
            ::close(p[0]);
            ::close(p[1]);
        }
    }

  private:
    int ready_[2]{-1, -1}, release_[2]{-1, -1}, done_[2]{-1, -1};
    pid_t pid_ = -1;
};

// In the child: plays stage 0 on `data` and wins it with one shot; `unblock` lifts the blocker
// at the moment the row asks for. Exit codes above 0 say which step went wrong.
int playAndWin(const fs::path& data, Unblocked when, const std::function<bool()>& unblock) {
    RunOptions options;
    options.dataDir = data;
    options.seed = 1;
    options.scene = "MainScene";
    options.stage = 0;
    options.recordReplays = false;
    GameRuntime runtime(options);
    if (!runtime.start()) return 20;
    platform::Application& app = runtime.app();
    app.runFrame();
    auto& store = ProgressStore::current();
    if (store.hasRead()) return 21;  // the blocker did not block
    auto lift = [&] {
        if (!unblock()) return false;
        for (int i = 0; i < 2 * ProgressStore::retryFrames; ++i) app.runFrame();
        return store.hasRead();
    };
    if (when == Unblocked::BeforeTheWin && !lift()) return 22;
    int dropped = 0;
    completeWith(app, 1, dropped);
    app.runGameSeconds(3.0);  // the unlock of the next stage comes 2 s of game time after the win
    if (store.getInt("DESTRUCTION") == 0) return 23;  // no win was counted
    if (when == Unblocked::AfterTheWin && !lift()) return 24;
    return 0;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(BlockedSave, NoValueGoesBackAndNothingIsCountedTwiceWhenTheSaveComesBackLateOrNever) {
    int buildings = 0, lastShotWin = 0;
    {
        platform::Application app;  // the catalogue belongs to a run
        const StageModel& stage0 = *HandleStages::listStages()[0];
        buildings = stage0.buildingCount();
        lastShotWin = stage0.bulletNumber == 1 ? 1 : 0;
    }
    const auto nobody = topple::testing::nobodyAccount();
    for (const Blocker blocker : {Blocker::Mode000, Blocker::ExclusiveLock, Blocker::MissingFolder}) {
        for (const Unblocked when : {Unblocked::BeforeTheWin, Unblocked::AfterTheWin, Unblocked::Never}) {
            SCOPED_TRACE(std::string(nameOf(blocker)) + ", " + nameOf(when));
            ScratchDir scratch;
            fs::permissions(scratch.path(),
                            fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            const fs::path log = scratch / "child.log";
            fs::path data = scratch / "data";
            fs::path saved = data;  // where the save is once the blocker is lifted
            std::function<bool()> unblock;
            std::optional<topple::testing::Account> as;
            std::unique_ptr<Locker> locker;
            writeSave(data);
            if (blocker == Blocker::Mode000) {
                // Root reads a mode-000 file; an ordinary user does not. As root the play runs as
                // "nobody", owner of the folder, so that the mode binds as it does for a player.
                if (nobody) {
                    topple::testing::giveTo(data, *nobody);
                    as = nobody;
                }
                fs::permissions(data / "progress.sqlite3", fs::perms::none);
                unblock = [file = data / "progress.sqlite3"] { return ::chmod(file.c_str(), 0600) == 0; };
            } else if (blocker == Blocker::ExclusiveLock) {
                locker = std::make_unique<Locker>(data / "progress.sqlite3");
                ASSERT_TRUE(locker->holding());
                unblock = [&locker] { return locker->release(); };
            } else {
                // The data folder's parent is a file: nothing can be made there until the folder
                // is put in place, as a save on a drive that is not mounted yet.
                saved = scratch / "saved";
                fs::rename(data, saved);
                std::ofstream(scratch / "drive") << "not a folder";
                data = scratch / "drive" / "data";
                unblock = [&scratch, saved, data] {
                    std::error_code ec;
                    fs::remove(scratch / "drive", ec);
                    fs::create_directory(scratch / "drive", ec);
                    fs::rename(saved, data, ec);
                    return !ec;
                };
            }

            const int code = runInChild([&] { return playAndWin(data, when, unblock); }, as, log);
            EXPECT_EQ(code, 0) << readAll(log);
            locker.reset();
            if (when != Unblocked::Never && blocker == Blocker::MissingFolder) saved = data;
            ::chmod((saved / "progress.sqlite3").c_str(), 0600);

            std::string problem;
            auto store = ProgressStore::openForReading(saved / "progress.sqlite3", problem);
            ASSERT_TRUE(store) << problem;
            const bool won = when != Unblocked::Never;
            EXPECT_EQ(store->getInt("currentlevel"), 50);
            EXPECT_EQ(store->getInt("STARS_LEVEL0"), 3);
            EXPECT_EQ(store->getInt("STARS_3"), 40) << "a stage already rated three stars was counted again";
            EXPECT_EQ(store->getInt("DESTRUCTION"), 500 + (won ? buildings : 0));
            EXPECT_EQ(store->getInt("LAST_BULLET"), 4 + (won ? lastShotWin : 0));
            if (when == Unblocked::BeforeTheWin)
                EXPECT_GE(store->getInt("PlayLevel"), 7);
            else
                EXPECT_EQ(store->getInt("PlayLevel"), 7) << "a stage set blind replaced the saved one";
            EXPECT_FALSE(store->hasKey("lock-probe"));

            const std::string lines = readAll(log);
            if (won) {
                EXPECT_EQ(countOf(lines,
                                  "keeps its own values of what this run set before it could read them: "
                                  "PlayLevel"),
                          1)
                    << lines;
                EXPECT_EQ(countOf(lines, "not saved to"), 0) << lines;
            } else {
                EXPECT_EQ(countOf(lines, "changes were not saved to " + (data / "progress.sqlite3").string()),
                          1)
                    << lines;
            }
        }
    }
}

}  // namespace
}  // namespace topple::test
