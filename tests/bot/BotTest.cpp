// The stage bot's command line: stage lists, and a played stage reported in full.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bot/StageBot.h"
#include "support/RunProgram.h"

using topple::test::runTopple;

TEST(BotTest, StageListsTakeIndicesAndRanges) {
    std::string error;
    EXPECT_EQ(*topple::parseStageList("3,27,100-102", error), (std::vector<int>{3, 27, 100, 101, 102}));
    EXPECT_EQ(*topple::parseStageList("0-399", error)->rbegin(), 399);
    for (const char* bad : {"", "400", "-1", "5-3", "a", "1,,2", "1-", "0-400"}) {
        EXPECT_FALSE(topple::parseStageList(bad, error).has_value()) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(BotTest, ThePlayedStagesComeBackAsJson) {
    const auto r = runTopple("bot --stages 0,1 --jobs 2 --json");
    ASSERT_EQ(r.exitCode, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["player"], "skilled");
    ASSERT_EQ(j["stages"].size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const auto& s = j["stages"][k];
        EXPECT_EQ(s["stage"], k);
        for (const char* key : {"won", "shots", "stars", "gameSeconds", "pieces", "recorded", "threshold"})
            EXPECT_TRUE(s.contains(key)) << key;
        EXPECT_GE(s["shots"].get<int>(), 1);
        EXPECT_GT(s["pieces"].get<int>(), 0);
    }
    EXPECT_EQ(runTopple("bot --stages 400").exitCode, 2);
}

// The aimed and naive players report in the same form, and their draws (the hand's error, the
// random spots) come from the seed alone: the same seed replays the same shots.
TEST(BotTest, TheAimedAndNaivePlayersAreSeededAndReportLikeTheSkilledOne) {
    for (const char* player : {"aimed", "naive"}) {
        SCOPED_TRACE(player);
        const std::string args =
            std::string("bot --player ") + player + " --stages 3,120 --jobs 2 --json --seed 7";
        const auto first = runTopple(args);
        const auto again = runTopple(args);
        ASSERT_EQ(first.exitCode, 0);
        EXPECT_EQ(first.out, again.out);
        const auto j = nlohmann::json::parse(first.out);
        EXPECT_EQ(j["player"], player);
        EXPECT_EQ(j["seed"], 7);
        ASSERT_EQ(j["stages"].size(), 2u);
        for (const auto& s : j["stages"]) {
            for (const char* key :
                 {"won", "shots", "stars", "gameSeconds", "pieces", "recorded", "threshold"})
                EXPECT_TRUE(s.contains(key)) << key;
            EXPECT_GE(s["shots"].get<int>(), 1);
            EXPECT_GT(s["recorded"].get<int>(), 0) << "its shots hit the buildings";
        }
    }
    EXPECT_EQ(runTopple("bot --player lucky --stages 3").exitCode, 2);
}

// Rubble never buries the cannon: over a spread of stages (333's first tower falls towards the
// cannon), no ball the aimed player fires meets rubble within 8 m of the muzzle, and every stage
// says where its balls met something first. scripts/curve holds the same over all 400 stages.
TEST(BotTest, NoAimedShotMeetsRubbleNearTheMuzzle) {
    const auto r = runTopple("bot --player aimed --stages 0,57,131,211,288,333,399 --jobs 2 --json");
    ASSERT_EQ(r.exitCode, 0);
    const auto j = nlohmann::json::parse(r.out);
    for (const auto& s : j["stages"]) {
        EXPECT_FALSE(s["nearestFirstContact"].is_null())
            << "stage " << s["stage"] << ": its balls met nothing";
        if (const auto& rubble = s["nearestRubbleContact"]; !rubble.is_null()) {
            EXPECT_GE(rubble.get<double>(), 8.0)
                << "stage " << s["stage"] << ": a ball met rubble by the muzzle";
        }
    }
}

// The skilled bot's figures are what the difficulty curve is judged by: two runs over a spread
// of stages, from the first to the heaviest and the last, must say exactly the same.
TEST(BotTest, TheSkilledBotSaysTheSameTwiceOverASpreadOfStages) {
    const std::string args = "bot --stages 0,57,131,211,288,332,399 --jobs 2 --json";
    const auto first = runTopple(args);
    const auto again = runTopple(args);
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.out, again.out);
}
