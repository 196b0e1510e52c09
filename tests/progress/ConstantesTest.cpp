// Progress totals, the sound setting, the stage-start event and the achievement and score
// reports, on a real store file, a real analytics file and the local games service.
#include "progress/Constantes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Installed.h"
#include "platform/core/Log.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/GamesService.h"
#include "platform/storage/ProgressStore.h"
#include "support/ScratchDir.h"
#include "support/ServiceFrames.h"

using platform::AnalyticsLog;
using platform::GamesService;
using platform::Log;
using platform::LogLevel;
using platform::ProgressStore;
using topple::Constantes;
using topple::testing::ScratchDir;

namespace {

// Checks the game's progress functions by writing counters and settings to a store, calling the
// static functions under test and reading back what reached the analytics log, the error log or
// the games service. SetUp installs a store, an analytics log, a worker and a games service on the
// application, and the functions are handed none of them: they work on whichever is current.
// Assigning a new one to a fixture member therefore redirects the calls that follow, which two
// tests use to start each case with a fresh service or a log that cannot be opened.
class ConstantesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::clear();
        progress = {app, ProgressStore::open(dir / "progress.sqlite3")};
        analytics = {app, std::make_unique<AnalyticsLog>(dir / "analytics.jsonl")};
        worker = {app, std::make_unique<platform::ServiceWorker>()};
        auto service = GamesService::open(dir / "games.sqlite3");
        topple::test::signInNow(*service);
        games = {app, std::move(service)};
    }
    static ProgressStore& store() { return ProgressStore::current(); }
    // The reports belong to the service installed at the time of the call, so ask again after
    // replacing games rather than keeping the reference.
    static const std::vector<GamesService::Report>& reports() { return GamesService::current().reports(); }

    // Members are destroyed in reverse order, so the installed services go before the application
    // they are installed on, and the folder holding their files goes last.
    ScratchDir dir;
    platform::Application app;
    platform::Installed<ProgressStore> progress;
    platform::Installed<AnalyticsLog> analytics;
    platform::Installed<platform::ServiceWorker> worker;
    platform::Installed<GamesService> games;
};

// For achievements the value is a percentage, from 0 to 100.
struct Expected {
    std::string id;
    float value;
};

// Order matters: reports are compared one by one. The size check comes first and leaves the
// function on a mismatch, which keeps the loop from indexing past the shorter list; the calling
// test itself carries on.
void expectReports(const std::vector<GamesService::Report>& got, const std::vector<Expected>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("report " + std::to_string(i));
        EXPECT_EQ(got[i].kind, GamesService::Report::Kind::Achievement);
        EXPECT_EQ(got[i].id, expected[i].id);
        EXPECT_FLOAT_EQ(static_cast<float>(got[i].value), expected[i].value);
        // Computed in single precision, then widened: the double holds a float exactly.
        EXPECT_EQ(got[i].value, static_cast<double>(static_cast<float>(got[i].value)));
    }
}

}  // namespace

// The catalogue runs from stage 0 to 399, so the first total is 3 + 2 = 5 and stage 400 adds
// nothing. Of the three later entries just STARS_LEVEL7 counts, which makes 6.
TEST_F(ConstantesTest, TotalStarsAddsTheBestRatingOfEveryCatalogueStage) {
    EXPECT_EQ(Constantes::getTotalStars(), 0);
    store().setInt("STARS_LEVEL0", 3);
    store().setInt("STARS_LEVEL399", 2);
    store().setInt("STARS_LEVEL400", 3);  // beyond the catalogue
    EXPECT_EQ(Constantes::getTotalStars(), 5);
    store().setInt("STARS_LEVEL07", 3);  // no stage is written with a leading zero
    store().setInt("STARS_LEVEL7", 1);
    store().setString("STARS_LEVEL8", "3");  // text is not a rating
    EXPECT_EQ(Constantes::getTotalStars(), 6);
    EXPECT_EQ(Constantes::starsLevelKey(7), "STARS_LEVEL7");
}

// A missing setting means on, but an empty one means off: stored text has to match "true" exactly,
// in case and without spaces.
TEST_F(ConstantesTest, SoundIsOnUnlessTheSettingHoldsOtherTextThanTrue) {
    EXPECT_TRUE(Constantes::getSoundOn());
    const std::vector<std::pair<std::string, bool>> cases{{"true", true},  {"false", false}, {"True", false},
                                                          {"TRUE", false}, {"1", false},     {"", false},
                                                          {"true ", false}};
    for (const auto& [text, on] : cases) {
        store().setString("SOUND_ON", text);
        EXPECT_EQ(Constantes::getSoundOn(), on) << '"' << text << '"';
    }
}

// Stages on both sides of the milestones are tried, from -10 to 700, and the events must come in
// calling order. The milestones follow no even step: 110 and 130 are in, 120 is not.
TEST_F(ConstantesTest, OnlyMilestoneStagesLogTheStageStartEvent) {
    const std::set<int> milestones{30,  40,  50,  60,  70,  80,  90,  100, 110, 130, 170, 190,
                                   200, 230, 250, 280, 300, 350, 400, 450, 500, 550, 600};
    std::vector<std::string> expected;
    for (int stage = -10; stage <= 700; ++stage) {
        Constantes::sendAnalyticsLog(stage);
        if (milestones.count(stage)) expected.push_back("arrivee_level_" + std::to_string(stage));
    }
    EXPECT_EQ(AnalyticsLog::current().events(), expected);
    ASSERT_EQ(expected.size(), 23u);
    EXPECT_EQ(expected[0], "arrivee_level_30");
    EXPECT_EQ(expected[9], "arrivee_level_130");

    // The analytics log is still installed while its file is read, so the events must reach the
    // file as they are logged and not when the log closes. Each takes one line.
    std::ifstream in(dir / "analytics.jsonl");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 23);
}

TEST_F(ConstantesTest, AFailedStageStartEventBecomesOneErrorLineAndTheGameGoesOn) {
    // The line is the word "error" and the service's own description, nothing between them.
    struct Case {
        const char* what;
        std::filesystem::path file;
        const char* reason;
    };
    // An existing folder in the file's place makes the opening fail for another reason than a
    // missing parent does.
    std::filesystem::create_directories(dir / "a-folder");
    const std::vector<Case> cases{
        {"in a missing folder", dir / "no-such-dir" / "analytics.jsonl", "No such file or directory"},
        {"a folder in the file's place", dir / "a-folder", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::clear();
        analytics = {app, std::make_unique<AnalyticsLog>(c.file)};
        // Stage 30 is a milestone, so this call does try to log. The log lines were cleared before
        // the new analytics log was made, so the single error expected covers both making it and
        // using it.
        Constantes::sendAnalyticsLog(30);
        std::vector<std::string> errors;
        for (const auto& line : Log::lines())
            if (line.level == LogLevel::Error) errors.push_back(line.text);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "errorcannot open " + c.file.string() + ": " + c.reason);
        EXPECT_TRUE(AnalyticsLog::current().events().empty());
    }
}

// A tier reports its percentage up to and including its goal, and its unlock at the goal itself:
// 100 destructions unlock the first tier, 101 no longer mention it. The percentages of all open
// tiers come before the unlock. Destruction and stars report their open tiers side by side, so 37
// gives 37, 3.7 and 1.85 percent of 100, 1000 and 2000. Last bullets work on one tier at a time: 3
// of 5 is 60 percent, and 6 moves on to the tier of 20, at 30 percent.
TEST_F(ConstantesTest, AchievementTiersReportTheirProgressThenTheirUnlock) {
    enum class Check { LastBullets, Destruction, Stars, Stars1000 };
    struct Case {
        Check check;
        int counter;
        std::vector<Expected> reports;
    };
    const std::vector<Case> cases{
        {Check::LastBullets, 0, {{Constantes::id_last_bullet_5_androi, 0.0f}}},
        {Check::LastBullets, 3, {{Constantes::id_last_bullet_5_androi, 60.0f}}},
        {Check::LastBullets,
         5,
         {{Constantes::id_last_bullet_5_androi, 100.0f}, {Constantes::id_last_bullet_5, 100.0f}}},
        {Check::LastBullets, 6, {{Constantes::id_last_bullet_20_android, 30.0f}}},
        {Check::LastBullets,
         20,
         {{Constantes::id_last_bullet_20_android, 100.0f}, {Constantes::id_last_bullet_20, 100.0f}}},
        {Check::LastBullets, 21, {}},
        {Check::Destruction,
         37,
         {{Constantes::id_destruction_100_android, 37.0f},
          {Constantes::id_destruction_1000_android, 3.7f},
          {Constantes::id_destruction_2000_android, 1.85f}}},
        {Check::Destruction,
         100,
         {{Constantes::id_destruction_100_android, 100.0f},
          {Constantes::id_destruction_1000_android, 10.0f},
          {Constantes::id_destruction_2000_android, 5.0f},
          {Constantes::id_destruction_100, 100.0f}}},
        {Check::Destruction,
         101,
         {{Constantes::id_destruction_1000_android, 10.1f},
          {Constantes::id_destruction_2000_android, 5.05f}}},
        {Check::Destruction,
         1000,
         {{Constantes::id_destruction_1000_android, 100.0f},
          {Constantes::id_destruction_2000_android, 50.0f},
          {Constantes::id_destruction_1000, 100.0f}}},
        {Check::Destruction,
         2000,
         {{Constantes::id_destruction_2000_android, 100.0f}, {Constantes::id_destruction_2000, 100.0f}}},
        {Check::Destruction, 2001, {}},
        {Check::Stars,
         5,
         {{Constantes::id_stars_stage_5_android, 100.0f},
          {Constantes::id_stars_stage_50_android, 10.0f},
          {Constantes::id_stars_stage_300_android, 500.0f / 300.0f},
          {Constantes::id_stars_stage_5, 100.0f}}},
        {Check::Stars, 51, {{Constantes::id_stars_stage_300_android, 17.0f}}},
        {Check::Stars,
         300,
         {{Constantes::id_stars_stage_300_android, 100.0f}, {Constantes::id_stars_stage_300, 100.0f}}},
        {Check::Stars, 301, {}},
        {Check::Stars1000, 1, {{Constantes::id_stars_1000_android, 0.1f}}},
        {Check::Stars1000,
         1000,
         {{Constantes::id_stars_1000_android, 100.0f}, {Constantes::id_stars_1000, 100.0f}}},
        {Check::Stars1000, 1001, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("check " + std::to_string(static_cast<int>(c.check)) + " at " +
                     std::to_string(c.counter));
        // Reports pile up in a service, so each case gets a new one. The progress store is kept,
        // which is why the cases that read it set their counter first.
        auto service = GamesService::openInMemory();
        service->authenticate(nullptr);
        games = {app, std::move(service)};
        switch (c.check) {
            case Check::LastBullets:
                store().setInt("LAST_BULLET", c.counter);
                Constantes::checkNewAchievmenentsLastBullets();
                break;
            case Check::Destruction:
                store().setInt("DESTRUCTION", c.counter);
                Constantes::checkNewAchievmenentsDestruction();
                break;
            case Check::Stars:
                store().setInt("STARS_3", c.counter);
                Constantes::checkNewAchievmenentsStars();
                break;
            case Check::Stars1000:
                // This check takes its count as an argument, where the other three read theirs
                // from the store.
                Constantes::checkNewAchievmenentsStars1000(c.counter);
                break;
        }
        expectReports(reports(), c.reports);
    }
}

// The score depends on the flag isConnectedToGamesService: while it is unset, 42 leaves no score
// report, but the achievement progress for the same number does go out. Once it is set, 43 becomes
// the second report.
TEST_F(ConstantesTest, TheScoreIsSentOnlyWhileSignedInButAchievementsAlways) {
    Constantes::reportScoreUser(42);
    Constantes::checkNewAchievmenentsStars1000(42);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].kind, GamesService::Report::Kind::Achievement);

    Constantes::isConnectedToGamesService = true;
    Constantes::reportScoreUser(43);
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[1].kind, GamesService::Report::Kind::Score);
    EXPECT_EQ(reports()[1].id, Constantes::leaderboard);
    EXPECT_EQ(reports()[1].value, 43.0);
    // The best score may be absent, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(GamesService::current().bestScore(Constantes::leaderboard));
    EXPECT_EQ(GamesService::current().bestScore(Constantes::leaderboard)->score, 43);
}

// A new player has no DESTRUCTION entry. The check must treat that as 0 and still report 0 percent
// for its three tiers, with no unlock.
TEST_F(ConstantesTest, CountersAreReadFromTheStoreWithZeroWhenAbsent) {
    Constantes::checkNewAchievmenentsDestruction();
    expectReports(reports(), {{Constantes::id_destruction_100_android, 0.0f},
                              {Constantes::id_destruction_1000_android, 0.0f},
                              {Constantes::id_destruction_2000_android, 0.0f}});
}
