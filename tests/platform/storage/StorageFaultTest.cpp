// The progress and games stores on a disk in trouble: full, failing, read-only. Only a really
// damaged file may be set aside; every other fault leaves the file alone, the game reads what it
// can, and a set the disk refused is kept, read back, and saved once the disk takes it again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/GamesService.h"
#include "platform/storage/ProgressStore.h"
#include "support/FaultyDisk.h"
#include "support/ScratchDir.h"
#include "support/ServiceFrames.h"
#include "support/SetAside.h"

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::ProgressStore;
using topple::testing::FaultyDisk;
using topple::testing::ScratchDir;
using topple::testing::setAside;

namespace {

int errorCount() {
    int n = 0;
    for (const auto& line : Log::lines()) n += line.level == LogLevel::Error;
    return n;
}

void saveProgress(const fs::path& file) {
    auto store = ProgressStore::open(file);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->setInt("currentlevel", 12));
    ASSERT_TRUE(store->setInt("STARS_LEVEL3", 3));
    ASSERT_TRUE(store->setString("SOUND_ON", "false"));
}

void expectProgress(const fs::path& file, int currentlevel) {
    auto store = ProgressStore::open(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("currentlevel"), currentlevel);
    EXPECT_EQ(store->getInt("STARS_LEVEL3"), 3);
    EXPECT_EQ(store->getString("SOUND_ON"), "false");
}

}  // namespace

// Each fault strikes a saved store either as it opens or while it is open; the game reads the
// old values where the disk still reads, a new value is read back at once, nothing is set aside,
// and once the fault passes the kept value reaches the file. A set made while the file could not
// be read at all yields to the value the file turns out to hold, and a line says so.
TEST(StorageFault, AFaultOfTheMomentNeverSetsTheFileAsideAndKeptSetsAreSavedLater) {
    struct Case {
        const char* name;
        std::function<void(FaultyDisk&)> arm;
        bool atOpen;
        bool oldValuesReadable;
    };
    const Case cases[] = {
        {"full disk at open", [](FaultyDisk& d) { d.full = true; }, true, true},
        {"full disk while playing", [](FaultyDisk& d) { d.full = true; }, false, true},
        {"read-only disk at open", [](FaultyDisk& d) { d.readOnly = true; }, true, true},
        {"failing reads at open", [](FaultyDisk& d) { d.failingReads = true; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path file = dir / "progress.sqlite3";
        saveProgress(file);
        Log::clear();
        {
            FaultyDisk disk;
            std::unique_ptr<ProgressStore> store;
            if (!c.atOpen) store = ProgressStore::open(file);
            c.arm(disk);
            if (c.atOpen) store = ProgressStore::open(file);
            ASSERT_TRUE(store);
            EXPECT_EQ(store->getInt("currentlevel"), c.oldValuesReadable ? 12 : 0);
            EXPECT_FALSE(store->setInt("currentlevel", 13));
            EXPECT_EQ(store->getInt("currentlevel"), 13);
            EXPECT_TRUE(store->hasKey("currentlevel"));
            EXPECT_EQ(store->unsavedCount(), 1u);
            EXPECT_FALSE(store->saveNow());
            EXPECT_EQ(errorCount(), 1) << "one clear line, not one per set";

            disk.full = disk.failingReads = disk.readOnly = false;
            EXPECT_TRUE(store->saveNow());
            EXPECT_EQ(store->unsavedCount(), 0u);
            EXPECT_EQ(store->getInt("currentlevel"), c.oldValuesReadable ? 13 : 12);
            EXPECT_EQ(Log::contains("keeps its own values of what this run set before it could read them: "
                                    "currentlevel",
                                    LogLevel::Error),
                      !c.oldValuesReadable);
        }
        EXPECT_TRUE(setAside(dir.path()).empty());
        expectProgress(file, c.oldValuesReadable ? 13 : 12);
    }
}

TEST(StorageFault, WhatTheDiskStillRefusesOnClosingIsNamedAndTheFileKeepsItsOldValues) {
    ScratchDir dir;
    const fs::path file = dir / "progress.sqlite3";
    saveProgress(file);
    Log::clear();
    {
        FaultyDisk disk;
        disk.full = true;
        auto store = ProgressStore::open(file);
        store->setInt("currentlevel", 13);
        store->setInt("STARS_LEVEL12", 2);
    }
    EXPECT_TRUE(Log::contains("2 changes were not saved", LogLevel::Error));
    EXPECT_TRUE(Log::contains("STARS_LEVEL12", LogLevel::Error));
    EXPECT_TRUE(setAside(dir.path()).empty());
    expectProgress(file, 12);
}

// The games store shares the opening path: a full disk leaves it in place and readable.
TEST(StorageFault, TheGamesStoreOnAFullDiskIsReadAndLeftInPlace) {
    topple::test::ServiceHost host;
    ScratchDir dir;
    const fs::path file = dir / "games.sqlite3";
    {
        auto games = platform::GamesService::open(file);
        ASSERT_TRUE(games);
        ASSERT_TRUE(topple::test::signInNow(*games));
        games->reportScore(42, "board", {});
    }
    {
        FaultyDisk disk;
        disk.full = true;
        auto games = platform::GamesService::open(file);
        ASSERT_TRUE(games);
        ASSERT_TRUE(games->bestScore("board"));
        EXPECT_EQ(games->bestScore("board")->score, 42);
    }
    EXPECT_TRUE(setAside(dir.path()).empty());
}

// Readers open read-only: nothing is made or changed in the folder, not even the folder itself,
// and a damaged file is reported, not set aside.
TEST(StorageFault, ReadersLeaveTheDataFolderAsTheyFoundIt) {
    ScratchDir dir;
    std::string problem;
    auto missing = ProgressStore::openForReading(dir / "none" / "progress.sqlite3", problem);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->entries().empty());
    EXPECT_FALSE(missing->setInt("x", 1));
    EXPECT_FALSE(fs::exists(dir / "none"));

    const fs::path file = dir / "progress.sqlite3";
    saveProgress(file);
    auto listing = [&] {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            out.push_back(entry.path().filename().string() + " " +
                          std::to_string(fs::file_size(entry.path())));
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = listing();
    {
        auto reader = ProgressStore::openForReading(file, problem);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->getInt("currentlevel"), 12);
        EXPECT_EQ(reader->entries().size(), 3u);
    }
    EXPECT_EQ(listing(), before);

    // With the game running beside it (its journal and index in the folder), reading changes
    // neither of them, not even their times.
    {
        auto game = ProgressStore::open(file);
        ASSERT_TRUE(game->setInt("currentlevel", 14));
        auto stamped = [&] {
            std::vector<std::string> out;
            for (const auto& entry : fs::directory_iterator(dir.path()))
                out.push_back(entry.path().filename().string() + " " +
                              std::to_string(fs::file_size(entry.path())) + " " +
                              std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count()));
            std::sort(out.begin(), out.end());
            return out;
        };
        const auto running = stamped();
        ASSERT_TRUE(fs::exists(file.string() + "-wal"));
        {
            auto reader = ProgressStore::openForReading(file, problem);
            ASSERT_TRUE(reader);
            EXPECT_EQ(reader->getInt("currentlevel"), 14);
        }
        EXPECT_EQ(stamped(), running);
    }

    { std::ofstream(file, std::ios::trunc) << std::string(4096, 'x'); }
    EXPECT_FALSE(ProgressStore::openForReading(file, problem));
    EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
    EXPECT_TRUE(setAside(dir.path()).empty());
}

// A file far larger than any save is neither read nor called damaged: it stays as it is, the run
// keeps its sets in memory, and closing says they were not saved.
TEST(StorageFault, AFileLargerThanAnySaveIsLeftAloneAndNotRead) {
    ScratchDir dir;
    const fs::path file = dir / "progress.sqlite3";
    {
        std::ofstream out(file, std::ios::binary);
        out << "SQLite format 3";
    }
    fs::resize_file(file, 65 * 1024 * 1024);  // sparse: no real disk space is taken
    Log::clear();
    {
        auto store = ProgressStore::open(file);
        ASSERT_TRUE(store);
        EXPECT_TRUE(Log::contains("more than a save of this game ever holds", LogLevel::Error));
        EXPECT_FALSE(store->setInt("currentlevel", 3));
        EXPECT_EQ(store->getInt("currentlevel"), 3);
    }
    EXPECT_TRUE(Log::contains("1 change was not saved", LogLevel::Error));
    EXPECT_TRUE(setAside(dir.path()).empty());
    EXPECT_EQ(fs::file_size(file), 65u * 1024 * 1024);
}

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens the store of `name` in `dir` as the game would, makes one change and closes it.
void useStore(const std::string& name, const fs::path& dir) {
    if (name == "progress.sqlite3") {
        auto store = ProgressStore::open(dir / name);
        ASSERT_TRUE(store);
        store->setInt("currentlevel", 3);
    } else {
        auto games = platform::GamesService::open(dir / name);
        ASSERT_TRUE(games);
        games->reportProgress("progress_destruction_100", 30, {});
    }
}

}  // namespace

// A link in the data folder, in place of either file or of its journal, leads nowhere: the
// target keeps its mode and its bytes, one line says why, and the run goes on in memory.
TEST(StorageFault, ALinkInTheDataFolderIsNeitherFollowedNorChanged) {
    for (const std::string name : {"progress.sqlite3", "games.sqlite3"}) {
        for (const std::string linked : {"", "-wal"}) {
            SCOPED_TRACE(name + linked);
            ScratchDir outside, data;
            const fs::path target = outside / "target";
            std::ofstream(target) << "someone else's file";
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read);
            if (!linked.empty()) useStore(name, data.path());  // a save of its own, then a journal link
            fs::create_symlink(target, data / (name + linked));
            Log::clear();
            useStore(name, data.path());
            EXPECT_EQ(bytesOf(target), "someone else's file");
            EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::others_read);
            EXPECT_TRUE(Log::contains(name + linked + " is a symbolic link", LogLevel::Error));
            int opening = 0;
            for (const auto& line : Log::lines())
                opening += line.level == LogLevel::Error &&
                           line.text.find("cannot be used now") != std::string::npos;
            EXPECT_EQ(opening, 1);
            EXPECT_TRUE(fs::is_symlink(data / (name + linked)));
            EXPECT_TRUE(setAside(data.path()).empty());
            std::string problem;
            if (name == "progress.sqlite3") {
                EXPECT_FALSE(ProgressStore::openForReading(data / name, problem));
                EXPECT_NE(problem.find("cannot be read"), std::string::npos) << problem;
            }
        }
    }
}

// A file that carries a trigger, a view or a table the game never makes is refused like a
// damaged one: kept aside with one line, and a fresh file starts; the trigger never runs.
TEST(StorageFault, AFileCarryingObjectsOfItsOwnIsSetAsideBeforeAnythingRuns) {
    const std::vector<std::pair<std::string, std::string>> extras = {
        {"trigger", "CREATE TRIGGER wipe AFTER UPDATE ON %T BEGIN DELETE FROM %T; END"},
        {"view", "CREATE VIEW everything AS SELECT * FROM %T"},
        {"table", "CREATE TABLE notes (text TEXT)"},
    };
    for (const std::string name : {"progress.sqlite3", "games.sqlite3"}) {
        for (const auto& [kind, sqlTemplate] : extras) {
            SCOPED_TRACE(name + " with a " + kind);
            ScratchDir dir;
            useStore(name, dir.path());
            std::string sql = sqlTemplate;
            const std::string table = name == "progress.sqlite3" ? "prefs" : "achievements";
            for (auto at = sql.find("%T"); at != std::string::npos; at = sql.find("%T"))
                sql.replace(at, 2, table);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((dir / name).c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
            Log::clear();
            useStore(name, dir.path());
            EXPECT_EQ(errorCount(), 1);
            EXPECT_TRUE(Log::contains("that this game never makes", LogLevel::Error));
            EXPECT_EQ(setAside(dir.path()).size(), 1u);
        }
    }
}
