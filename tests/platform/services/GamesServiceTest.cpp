// The local games service against a real games.sqlite3: sign-in, best progress and scores kept
// across runs, scores refused while signed out but progress kept, a damaged file kept aside, and
// progress kept through a full or read-only disk.
#include "platform/services/GamesService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "platform/core/Log.h"
#include "support/ScratchDir.h"
#include "support/ServiceFrames.h"
#include "support/SetAside.h"
#include "support/SmallDisk.h"

using platform::GamesService;
using platform::Log;
using platform::LogLevel;
using topple::testing::ScratchDir;
using Kind = GamesService::Report::Kind;

namespace {

// Records what a reply handler was told; -1 until it is called.
struct Reply {
    int value = -1;
    // The returned function holds a pointer to this Reply, so the Reply has to stay in place until
    // the service can no longer call it.
    std::function<void(bool)> handler() {
        return [this](bool ok) { value = ok ? 1 : 0; };
    }
};

// Gives null when the file cannot be opened. The outcome of the sign-in is not passed on, so a
// test that depends on it has to look at the service itself.
std::unique_ptr<GamesService> signedIn(const std::filesystem::path& file) {
    auto service = GamesService::open(file);
    if (service) topple::test::signInNow(*service);
    return service;
}

}  // namespace

TEST(GamesService, SignInCreatesAProfileThatLaterRunsKeep) {
    topple::test::ServiceHost host;
    ScratchDir dir;
    // Declared outside the block because it has to outlive the first service: the second one,
    // opened on the same file, must report the same id.
    std::string playerId;
    {
        auto service = GamesService::open(dir / "games.sqlite3");
        ASSERT_TRUE(service);
        EXPECT_FALSE(service->isAuthenticated());
        EXPECT_FALSE(service->profile());
        Reply reply;
        service->authenticate(reply.handler());
        EXPECT_EQ(reply.value, -1);  // the answer takes frames, as an online service's would
        // Stopping one frame short of the latency and then running a single frame pins the reply
        // to its exact frame, neither earlier nor later.
        topple::test::runServiceFrames(service->settings().latencyFrames - 1);
        EXPECT_EQ(reply.value, -1);
        topple::test::runServiceFrames(1);
        EXPECT_EQ(reply.value, 1);
        EXPECT_TRUE(service->isAuthenticated());
        // A second reply would set the value to 1 again and go unnoticed there, so extra frames
        // are run and the service's own list of replies is counted.
        topple::test::runServiceFrames(30);
        EXPECT_EQ(service->signInReplies().size(), 1u);  // answered once
        ASSERT_TRUE(service->profile());
        playerId = service->profile()->playerId;
        EXPECT_FALSE(playerId.empty());
    }
    auto service = GamesService::open(dir / "games.sqlite3");
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->isAuthenticated());  // sign-in lasts one run
    ASSERT_TRUE(topple::test::signInNow(*service));
    EXPECT_EQ(service->profile()->playerId, playerId);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "games.sqlite3").c_str(), &info), 0);
    // The mask drops the file type and leaves the permission bits: the owner may read and write,
    // and nobody else may do either.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(GamesService, ProgressOnlyRisesAndAHundredUnlocksOnce) {
    topple::test::ServiceHost host;
    ScratchDir dir;
    {
        auto service = signedIn(dir / "games.sqlite3");
        ASSERT_TRUE(service);
        Reply reply;
        // No frames run between this call and the check, so the reply has to come before
        // reportProgress returns, unlike the one for a sign-in.
        service->reportProgress("progress_destruction_1000", 3.7, reply.handler());
        EXPECT_EQ(reply.value, 1);
        // A lower report must not pull the stored value down: after 3.7 and then 1.5, the reopened
        // file still gives 3.7.
        service->reportProgress("progress_destruction_1000", 1.5, nullptr);
        service->reportProgress("achievement_stars_1000", 100.0, nullptr);
        service->reportProgress("achievement_stars_1000", 140.0, nullptr);  // held at 100
        // The quote would end an SQL string early if the id were pasted into a statement. It has
        // to be stored as plain text, and the table has to survive it.
        service->reportProgress("a'); DROP TABLE achievements;--", 10.0, nullptr);
    }
    auto service = signedIn(dir / "games.sqlite3");
    const auto achievements = service->achievements();
    // Five reports leave three rows, one for each id. The indexes below rely on order by id: the
    // quote sorts before the "c" of "achievement", and "p" comes last.
    ASSERT_EQ(achievements.size(), 3u);
    EXPECT_EQ(achievements[0].id, "a'); DROP TABLE achievements;--");
    EXPECT_EQ(achievements[1].id, "achievement_stars_1000");
    EXPECT_DOUBLE_EQ(achievements[1].percent, 100.0);
    EXPECT_TRUE(achievements[1].unlocked());
    EXPECT_EQ(achievements[2].id, "progress_destruction_1000");
    EXPECT_DOUBLE_EQ(achievements[2].percent, 3.7);
    EXPECT_FALSE(achievements[2].unlocked());

    const std::int64_t unlockedAt = achievements[1].unlockedAt;
    // Reaching 100 again must leave the time of the first unlock as it was, here one read back
    // from the file.
    service->reportProgress("achievement_stars_1000", 100.0, nullptr);
    EXPECT_EQ(service->achievements()[1].unlockedAt, unlockedAt);
}

TEST(GamesService, TheBestScorePerLeaderboardIsKept) {
    topple::test::ServiceHost host;
    ScratchDir dir;
    {
        auto service = signedIn(dir / "games.sqlite3");
        service->reportScore(12, "leaderboard_total_stars", nullptr);
        service->reportScore(30, "leaderboard_total_stars", nullptr);
        // With 12, 30 and 25 the best is neither the first nor the last nor the sum, so only
        // keeping the highest gives 30.
        service->reportScore(25, "leaderboard_total_stars", nullptr);
        // A board's first score counts even below zero; comparing it with an assumed best of 0
        // would lose it.
        service->reportScore(-4, "other", nullptr);
    }
    auto service = signedIn(dir / "games.sqlite3");
    ASSERT_TRUE(service->bestScore("leaderboard_total_stars"));
    EXPECT_EQ(service->bestScore("leaderboard_total_stars")->score, 30);
    EXPECT_FALSE(service->bestScore("unknown"));
    const auto scores = service->scores();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[0].leaderboardId, "leaderboard_total_stars");
    EXPECT_EQ(scores[1].score, -4);
}

TEST(GamesService, ReportsAreListedInOrderScoresRefusedWhileSignedOutProgressKeptAlways) {
    topple::test::ServiceHost host;
    auto service = GamesService::openInMemory();
    ASSERT_TRUE(service);
    Reply signedOut;
    service->reportProgress("progress_last_bullet_5", 20.0, signedOut.handler());
    EXPECT_EQ(signedOut.value, 1);  // progress never waits for a sign-in
    service->reportScore(5, "leaderboard_total_stars", nullptr);
    ASSERT_TRUE(topple::test::signInNow(*service));
    Reply nan;
    // NaN compares false with every number, so range checks alone can let it through. It has to be
    // refused, leaving the stored 20 untouched.
    service->reportProgress("progress_last_bullet_5", std::numeric_limits<double>::quiet_NaN(),
                            nan.handler());
    EXPECT_EQ(nan.value, 0);
    service->reportScore(7, "leaderboard_total_stars", nullptr);

    const auto& reports = service->reports();
    // Refused reports are listed too, with the value they came with, so two of these four were not
    // accepted.
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].kind, Kind::Achievement);
    EXPECT_EQ(reports[0].id, "progress_last_bullet_5");
    EXPECT_DOUBLE_EQ(reports[0].value, 20.0);
    EXPECT_TRUE(reports[0].accepted);
    EXPECT_EQ(reports[1].kind, Kind::Score);
    EXPECT_FALSE(reports[1].accepted);
    EXPECT_TRUE(std::isnan(reports[2].value));
    EXPECT_FALSE(reports[2].accepted);
    EXPECT_TRUE(reports[3].accepted);
    ASSERT_EQ(service->achievements().size(), 1u);
    EXPECT_DOUBLE_EQ(service->achievements()[0].percent, 20.0);
    // A kept 5 would be hidden by the 7 here, so the refusal itself is proved by the second
    // report's accepted flag.
    EXPECT_EQ(service->bestScore("leaderboard_total_stars")->score, 7);
}

TEST(GamesService, ADamagedFileIsKeptAsideAndAFreshOneStarts) {
    topple::test::ServiceHost host;
    ScratchDir dir;
    {
        // The block closes the stream, so all the bytes are in the file before the service opens
        // it.
        std::ofstream out(dir / "games.sqlite3", std::ios::binary);
        // An SQLite database starts with a fixed header text, which these repeated bytes do not
        // match.
        out << std::string(300, '\x7f');
    }
    Log::clear();
    auto service = signedIn(dir / "games.sqlite3");
    ASSERT_TRUE(service);
    int errors = 0;
    for (const auto& line : Log::lines()) errors += line.level == LogLevel::Error;
    EXPECT_EQ(errors, 1);
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        kept |= entry.path().filename().string().starts_with("games.sqlite3.corrupt-");
    EXPECT_TRUE(kept);
    service->reportScore(3, "leaderboard_total_stars", nullptr);
    EXPECT_EQ(service->bestScore("leaderboard_total_stars")->score, 3);
}

// On a small disk made full or read-only: one line, progress kept and read back, written once
// the disk takes it again; what a disk still refuses on closing is named in one line.
TEST(GamesService, OnAFullOrReadOnlyDiskProgressIsKeptAndWrittenOnceTheDiskIsBack) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only disk" : "full disk");
        topple::testing::SmallDisk disk;
        // The skip leaves the whole test, not just this pass of the loop.
        if (!disk.mounted()) GTEST_SKIP() << "no permission to mount a small file system here";
        const auto file = disk.path() / "games.sqlite3";
        {
            // Puts 10 percent into the file while the disk is still healthy, so the later opening
            // finds a real save. No sign-in is needed, as progress is taken without one.
            auto service = GamesService::open(file);
            ASSERT_TRUE(service);
            service->reportProgress("progress_destruction_100", 10, nullptr);
        }
        auto errors = [] {
            int n = 0;
            for (const auto& line : Log::lines()) n += line.level == LogLevel::Error;
            return n;
        };
        Log::clear();
        {
            // The first service is closed by now, which the read-only remount needs.
            if (readOnly)
                ASSERT_TRUE(disk.remount(true));
            else
                disk.fill();
            auto service = GamesService::open(file);
            ASSERT_TRUE(service);
            // Reports 20, 30, 40, 50 and 60 for one id, so 60 is what must be read back now and
            // found in the file at the end.
            for (int k = 1; k <= 5; ++k)
                service->reportProgress("progress_destruction_100", 10.0 * k + 10, nullptr);
            // Time passes only through these calls. Three retry periods give the service several
            // failed attempts, none of which may add another error line.
            for (int i = 0; i < 3 * GamesService::retryFrames; ++i) service->tick();
            EXPECT_DOUBLE_EQ(service->achievements().at(0).percent, 60.0);
            EXPECT_GT(service->unsavedCount(), 0u);
            EXPECT_EQ(errors(), 1) << "one line, however many reports and retries";

            if (readOnly)
                ASSERT_TRUE(disk.remount(false));
            else
                disk.empty();
            // One full period is enough for a retry to fall due, wherever the count stood when the
            // disk came back.
            for (int i = 0; i < GamesService::retryFrames; ++i) service->tick();
            EXPECT_EQ(service->unsavedCount(), 0u);
            EXPECT_TRUE(Log::contains("are saved now"));

            // Full again as it closes: the last report is named, not lost in silence. (A file
            // open for writing keeps the disk from going read-only, so only a full one here.)
            if (!readOnly) {
                disk.fill();
                service->reportProgress("progress_destruction_1000", 5, nullptr);
            }
        }
        // The service closed at the end of the block above, and only then can it name what it
        // could not save. The read-only pass had nothing left unsaved.
        if (!readOnly) {
            EXPECT_TRUE(Log::contains("not saved to " + file.string(), LogLevel::Error));
            EXPECT_TRUE(Log::contains("progress of progress_destruction_1000", LogLevel::Error));
            disk.empty();
        }
        auto again = GamesService::open(file);
        ASSERT_TRUE(again);
        // Only the first id is in the file: the report made on the refilled disk never reached it,
        // while the 60 saved before that did.
        ASSERT_EQ(again->achievements().size(), 1u);
        EXPECT_DOUBLE_EQ(again->achievements()[0].percent, 60.0);
        // A disk in trouble is not a damaged file, so nothing may have been moved out of the way.
        EXPECT_TRUE(topple::testing::setAside(disk.path()).empty());
    }
}
