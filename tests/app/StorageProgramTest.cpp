// The real program on a data folder in trouble: a small file system filled up or made read-only
// (where this machine lets the test mount one), several programs starting on a new folder or
// winning on one save at once, another program's lock, and a save the player cannot read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue/HandleStages.h"
#include "catalogue/StageModel.h"
#include "platform/core/Application.h"
#include "support/ChildProcess.h"
#include "support/RunProgram.h"
#include "support/SetAside.h"
#include "support/SmallDisk.h"

namespace fs = std::filesystem;
using topple::test::runTopple;
using topple::test::runToppleSeeingErrors;
using topple::test::TempDir;
using topple::testing::setAside;
using topple::testing::SmallDisk;

namespace {

nlohmann::json prefsList(const std::string& dataDir) {
    auto listed = nlohmann::json::parse(runTopple("prefs list --json" + dataDir).out, nullptr, false);
    return listed.is_object() ? listed : nlohmann::json::object();
}

void saveSomeProgress(const std::string& d) {
    ASSERT_EQ(runTopple("prefs set currentlevel 12 --int" + d).exitCode, 0);
    ASSERT_EQ(runTopple("prefs set STARS_LEVEL3 3 --int" + d).exitCode, 0);
    ASSERT_EQ(runTopple("--headless --stage 11 --frames 5" + d).exitCode, 0);  // the games store too
}

}  // namespace

// A full disk or a read-only one is a fault of the moment: the game runs on what it reads, the
// files stay where they are, and once the disk is back every earlier value is still there.
TEST(StorageProgram, AFullOrReadOnlyDiskNeverCostsThePlayerTheSave) {
    enum class Fault { Full, NearlyFull, ReadOnly };
    for (const Fault fault : {Fault::Full, Fault::NearlyFull, Fault::ReadOnly}) {
        const bool readOnly = fault == Fault::ReadOnly;
        SCOPED_TRACE(readOnly ? "read-only disk" : fault == Fault::Full ? "full disk" : "40 kB free");
        SmallDisk disk;
        if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
        const std::string d = disk.dataDir();
        saveSomeProgress(d);
        if (readOnly) {
            ASSERT_TRUE(disk.remount(true));
        } else {
            disk.fill();
            if (fault == Fault::NearlyFull) disk.leaveFree(40 * 1024);
        }

        EXPECT_EQ(runTopple("--headless --stage 11 --frames 60" + d).exitCode, 0);
        const auto whileBroken = prefsList(d);
        EXPECT_EQ(whileBroken.value("currentlevel", -1), 12) << whileBroken.dump();
        if (fault != Fault::NearlyFull) {
            EXPECT_NE(runTopple("prefs set currentlevel 13 --int" + d).exitCode, 0)
                << "a lost set is not success";
        }

        if (readOnly) {
            ASSERT_TRUE(disk.remount(false));
        } else {
            disk.empty();
        }
        EXPECT_TRUE(setAside(disk.path()).empty());
        const auto after = prefsList(d);
        EXPECT_EQ(after.value("currentlevel", -1), 12) << after.dump();
        EXPECT_EQ(after.value("STARS_LEVEL3", -1), 3) << after.dump();
    }
}

// A damaged file waits while the disk is full (it cannot be told from a half-read one), and is
// set aside once the disk is healthy.
TEST(StorageProgram, ADamagedFileIsSetAsideOnlyOnceTheDiskIsHealthy) {
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
    const std::string d = disk.dataDir();
    saveSomeProgress(d);
    {
        std::fstream f(disk.path() / "progress.sqlite3", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(0);
        f << "not a database any more";
    }
    disk.fill();
    EXPECT_EQ(runTopple("--headless --stage 11 --frames 5" + d).exitCode, 0);
    EXPECT_TRUE(setAside(disk.path()).empty());
    disk.empty();
    EXPECT_EQ(runTopple("--headless --stage 11 --frames 5" + d).exitCode, 0);
    EXPECT_EQ(setAside(disk.path()).size(), 1u);
}

// Programs that start at the same moment on a folder that does not exist yet all keep their
// values, and none of them calls the half-made file of another corrupt.
TEST(StorageProgram, ProgramsStartingTogetherOnANewFolderKeepEveryValue) {
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        TempDir dir;
        const std::string d = " --data-dir " + (dir / "new").string();
        std::string command;
        for (int i = 1; i <= 4; ++i)
            command += std::string(TOPPLE_BINARY) + " prefs set k" + std::to_string(i) + " " +
                       std::to_string(i) + " --int" + d + " 2>/dev/null & ";
        for (int i = 0; i < 2; ++i)
            command +=
                std::string(TOPPLE_BINARY) + " --headless --frames 3 --stage 5" + d + " 2>/dev/null & ";
        command += "wait";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto prefs = prefsList(d);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(prefs.value("k" + std::to_string(i), 0), i) << prefs.dump();
        EXPECT_EQ(prefs.value("PlayLevel", -1), 5) << prefs.dump();
        EXPECT_TRUE(setAside(dir / "new").empty());
    }
}

// The listing shows what is stored, even what the game cannot use, and says so.
TEST(StorageProgram, PrefsListShowsUnusableValuesAsStoredAndSaysSo) {
    TempDir dir;
    const std::string d = " --data-dir " + dir.str();
    ASSERT_EQ(runTopple("prefs set DESTRUCTION 5 --int" + d).exitCode, 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "progress.sqlite3").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "INSERT INTO prefs VALUES ('STARS_3', 0, 99999999999);"
                     "INSERT INTO prefs VALUES ('LAST_BULLET', 0, 'seven');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const auto list = prefsList(d);
    EXPECT_EQ(list["DESTRUCTION"], 5);
    EXPECT_EQ(list["STARS_3"]["stored"], "99999999999");
    EXPECT_EQ(list["STARS_3"]["usable"], false);
    EXPECT_EQ(list["LAST_BULLET"]["stored"], "seven");
    const auto text = runTopple("prefs list" + d).out;
    EXPECT_NE(text.find("STARS_3\t99999999999\t(not usable"), std::string::npos) << text;
    EXPECT_NE(text.find("LAST_BULLET\tseven\t(not usable"), std::string::npos) << text;
}

namespace {

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Stage 0 falls to one low shot at its building (it stands at x = 12 on the play plane).
fs::path writeWinningInput(const fs::path& dir) {
    const fs::path file = dir / "win.jsonl";
    std::ofstream(file) << "{\"frame\": 10, \"aim\": [12, 3, -127.9]}\n"
                           "{\"frame\": 11, \"press\": true}\n{\"frame\": 12, \"release\": true}\n";
    return file;
}

// Another process holding the save's write lock (BEGIN EXCLUSIVE) for `seconds`, then letting go.
pid_t holdWriteLock(const fs::path& file, int seconds) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid != 0) {
        char c = 0;
        const bool held = pid > 0 && ::read(ready[0], &c, 1) == 1 && c == 'r';
        ::close(ready[0]);
        ::close(ready[1]);
        return held ? pid : -1;
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char c = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK ? 'r' : 'x';
    (void)!::write(ready[1], &c, 1);
    ::sleep(static_cast<unsigned>(seconds));
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ::_exit(0);
}

}  // namespace

// Eight games winning stage 0 at the same moment on one save: every counter adds up, the stage
// is counted as three-starred once, and the frontier is the one stage further.
TEST(StorageProgram, EightGamesWinningAtOnceOnOneSaveCountEveryIncrement) {
    TempDir dir;
    const fs::path input = writeWinningInput(dir.path());
    const std::string d = " --data-dir " + (dir / "data").string();
    ASSERT_EQ(runTopple("prefs set DESTRUCTION 100" + d).exitCode, 0);
    std::string command;
    for (int i = 1; i <= 8; ++i)
        command += std::string(TOPPLE_BINARY) + " --headless --stage 0 --frames 400 --seed " +
                   std::to_string(i) + " --input " + input.string() + d + " --report " +
                   (dir / ("r" + std::to_string(i))).string() + " 2>/dev/null & ";
    ASSERT_EQ(std::system((command + "wait").c_str()), 0);
    int buildings = 0, bulletNumber = 0;
    {
        platform::Application app;  // the catalogue belongs to a run
        buildings = topple::HandleStages::listStages()[0]->buildingCount();
        bulletNumber = topple::HandleStages::listStages()[0]->bulletNumber;
    }
    int wins = 0, lastShot = 0, threeStars = 0;
    for (int i = 1; i <= 8; ++i) {
        std::ifstream in(dir / ("r" + std::to_string(i)));
        const auto report = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(report.is_object()) << "run " << i;
        EXPECT_EQ(report["level"]["complete"], true) << "run " << i << " did not win";
        wins += report["level"]["complete"] == true;
        lastShot += report["level"]["starcount"] == bulletNumber ? 1 : 0;
        threeStars = report["level"]["stars"] == 3 ? 1 : threeStars;
        for (const auto& line : report["log"]) {
            const std::string text = line["text"];
            const bool store = text.starts_with("progress store:") || text.starts_with("games service:");
            EXPECT_FALSE(store && text.find("not saved") != std::string::npos) << text;
        }
    }
    const auto prefs = prefsList(d);
    EXPECT_EQ(prefs.value("DESTRUCTION", -1), 100 + wins * buildings) << prefs.dump();
    EXPECT_EQ(prefs.value("LAST_BULLET", 0), lastShot) << prefs.dump();
    EXPECT_EQ(prefs.value("STARS_3", 0), threeStars) << prefs.dump();
    EXPECT_EQ(prefs.value("currentlevel", -1), 1) << prefs.dump();
}

// Another program holds the save's write lock for 10 s while a game wins a stage: no frame waits
// for it, and the run either saves every value or names, in one line, those it could not.
TEST(StorageProgram, ALockHeldTenSecondsHoldsNoFrameAndEveryValueIsSavedOrNamed) {
    TempDir dir;
    const fs::path input = writeWinningInput(dir.path());
    const fs::path data = dir / "data";
    const std::string d = " --data-dir " + data.string();
    ASSERT_EQ(runTopple("prefs set DESTRUCTION 100" + d).exitCode, 0);
    const pid_t locker = holdWriteLock(data / "progress.sqlite3", 10);
    ASSERT_GT(locker, 0);
    const fs::path reportFile = dir / "report.json";
    // The closing line comes after the report is written: it is read from standard error.
    const auto said = runToppleSeeingErrors("--headless --stage 0 --frames 400 --seed 1 --input " +
                                            input.string() + d + " --report " + reportFile.string());
    EXPECT_EQ(said.exitCode, 0) << said.err;
    ::waitpid(locker, nullptr, 0);
    std::ifstream in(reportFile);
    const auto report = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["level"]["complete"], true);
    // A frame that waited for the lock would last its whole 10 s, or at the least the store's
    // 250 ms wait when opening; a busy machine stretches a frame to tens of milliseconds.
    EXPECT_LT(report["run"]["longestFrameMs"].get<double>(), 200.0) << report["run"].dump();
    std::string unsaved;
    int unsavedLines = 0;
    std::istringstream lines(said.err);
    for (std::string text; std::getline(lines, text);) {
        if (text.find("progress store:") != std::string::npos &&
            text.find("not saved") != std::string::npos) {
            unsaved = text;
            ++unsavedLines;
        }
    }
    EXPECT_LE(unsavedLines, 1);
    const auto after = prefsList(d);
    for (const auto& [key, value] : report["prefs"].items()) {
        const bool saved = after.contains(key) && after[key] == value;
        const bool named = unsaved.find(key) != std::string::npos;
        EXPECT_TRUE(saved || named) << key << " was neither saved nor named: " << unsaved << " "
                                    << after.dump();
    }
}

// The command line's setter: the form the game reads, a refusal in one line, and no long wait
// on another program's lock.
TEST(StorageProgram, PrefsSetStoresWhatTheGameReadsAndRefusesInOneShortLine) {
    TempDir dir;
    const fs::path data = dir / "data";
    const std::string d = " --data-dir " + data.string();
    auto said = runToppleSeeingErrors("prefs set currentlevel 5" + d);
    EXPECT_EQ(said.exitCode, 0) << said.err;
    EXPECT_NE(said.err.find("as an integer"), std::string::npos) << said.err;
    EXPECT_EQ(prefsList(d).value("currentlevel", -1), 5);
    said = runToppleSeeingErrors("prefs set STARS_LEVEL12 three" + d);
    EXPECT_EQ(said.exitCode, 2);
    EXPECT_NE(said.err.find("reads 'STARS_LEVEL12' as a 32-bit integer"), std::string::npos) << said.err;
    EXPECT_EQ(lineCount(said.err), 1) << said.err;
    said = runToppleSeeingErrors("prefs set SOUND_ON 0 --int" + d);
    EXPECT_EQ(said.exitCode, 2);
    EXPECT_EQ(lineCount(said.err), 1) << said.err;
    EXPECT_EQ(runToppleSeeingErrors("prefs set note hello" + d).exitCode,
              0);  // a key of one's own takes text

    const pid_t locker = holdWriteLock(data / "progress.sqlite3", 4);
    ASSERT_GT(locker, 0);
    const auto started = std::chrono::steady_clock::now();
    said = runToppleSeeingErrors("prefs set currentlevel 9" + d);
    const auto took = std::chrono::steady_clock::now() - started;
    ::waitpid(locker, nullptr, 0);
    EXPECT_EQ(said.exitCode, 1);
    EXPECT_EQ(lineCount(said.err), 1) << said.err;
    EXPECT_NE(said.err.find("'currentlevel' was not saved"), std::string::npos) << said.err;
    EXPECT_NE(said.err.find("another program holds it locked"), std::string::npos) << said.err;
    EXPECT_LT(took, std::chrono::seconds(4));
    EXPECT_EQ(prefsList(d).value("currentlevel", -1), 5) << "nothing was saved after saying so";
}

// Readers never show an empty save for one they cannot read: a folder or file closed to the
// player, or a file that is a link out of the folder.
TEST(StorageProgram, ReadersSayCannotBeReadAndFailWhenTheSaveCannotBeRead) {
    const auto nobody = topple::testing::nobodyAccount();
    enum class Case { FolderClosed, FileClosed, FileIsALink };
    for (const Case c : {Case::FolderClosed, Case::FileClosed, Case::FileIsALink}) {
        SCOPED_TRACE(c == Case::FolderClosed ? "folder mode 000"
                     : c == Case::FileClosed ? "file mode 000"
                                             : "link");
        TempDir dir;
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const fs::path data = dir / "data";
        ASSERT_EQ(runTopple("prefs set currentlevel 12 --data-dir " + data.string()).exitCode, 0);
        const bool modes = c != Case::FileIsALink;
        if (modes && !nobody && ::geteuid() == 0) GTEST_SKIP() << "no unprivileged user to run as";
        if (c == Case::FileIsALink) {
            fs::rename(data / "progress.sqlite3", dir / "elsewhere.sqlite3");
            fs::create_symlink(dir / "elsewhere.sqlite3", data / "progress.sqlite3");
        }
        if (modes && nobody) topple::testing::giveTo(data, *nobody);
        if (c == Case::FileClosed) fs::permissions(data / "progress.sqlite3", fs::perms::none);
        if (c == Case::FolderClosed) fs::permissions(data, fs::perms::none);
        for (const std::string reader : {"prefs list", "prefs list --json", "prefs get currentlevel"}) {
            SCOPED_TRACE(reader);
            const fs::path said = dir / "said.txt";
            const std::string command =
                std::string(TOPPLE_BINARY) + " " + reader + " --data-dir " + data.string() + " >/dev/null";
            const int code = topple::testing::runInChild(
                [&] {
                    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
                    return 127;
                },
                modes ? nobody : std::nullopt, said);
            std::ifstream in(said);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            EXPECT_EQ(code, 1) << text;
            EXPECT_NE(text.find("cannot be read"), std::string::npos) << text;
        }
        fs::permissions(data, fs::perms::owner_all);
    }
}
