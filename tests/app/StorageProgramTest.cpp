// The real program on a data folder in trouble: a small file system filled up or made read-only
// (where this machine lets the test mount one), and several programs starting on a new folder at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"
#include "support/SetAside.h"
#include "support/SmallDisk.h"

namespace fs = std::filesystem;
using topple::test::runTopple;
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
