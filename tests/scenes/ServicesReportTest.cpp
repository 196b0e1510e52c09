// The run report's "services" section from the real program: a stage won from the home screen
// moves the achievements there, the same input gives the same section, and a failed sign-in keeps
// the achievements but takes no score.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/EnvVar.h"
#include "support/RunProgram.h"

using namespace topple::test;
using topple::testing::EnvVar;

namespace {

// A run from boot that plays stage 1 from the home screen and wins it, in a fresh folder.
nlohmann::json winFromHome(const TempDir& dir) {
    const std::string report = dir.str() + "/report.json";
    const int code = runTopple("--headless --seed 1 --frames 700 --data-dir " + dir.str() + " --input " +
                               std::string(TOPPLE_SOURCE_DIR) +
                               "/scripts/screenshot-inputs/win-stage1-from-home.jsonl --report " + report)
                         .exitCode;
    EXPECT_EQ(code, 0);
    std::ifstream in(report);
    return nlohmann::json::parse(in, nullptr, false);
}

double percentOf(const nlohmann::json& services, const std::string& name) {
    for (const auto& a : services["achievements"])
        if (a["name"] == name) return a["percent"].get<double>();
    ADD_FAILURE() << name << " is not in the report";
    return -1;
}

}  // namespace

TEST(ServicesReportTest, AStageWonFromHomeMovesTheAchievementsAndTheSameInputGivesTheSameSection) {
    TempDir first, second;
    const auto a = winFromHome(first), b = winFromHome(second);
    ASSERT_TRUE(a.is_object() && b.is_object());
    ASSERT_EQ(a["level"]["complete"], true) << "the scripted shots did not win stage 1";
    const auto& s = a["services"];
    EXPECT_EQ(s["signedIn"], true);
    EXPECT_EQ(s["signInRequests"], 1);
    EXPECT_EQ(s["signInReplies"], nlohmann::json::array({"success"}));
    // What the store counted is what the service shows.
    const int destruction = a["prefs"]["DESTRUCTION"], threeStars = a["prefs"]["STARS_3"];
    EXPECT_DOUBLE_EQ(percentOf(s, "Wrecker"), destruction * 1.0);
    EXPECT_NEAR(percentOf(s, "Rising star"), threeStars * 20.0, 1e-4);
    ASSERT_EQ(s["scores"].size(), 1u);
    EXPECT_EQ(s["scores"][0]["score"], a["level"]["stars"]);
    EXPECT_EQ(s["review"]["requests"], 0) << "a first launch is not asked for a rating";
    EXPECT_EQ(a["services"], b["services"]);
}

TEST(ServicesReportTest, AFailedSignInKeepsTheAchievementsButTakesNoScore) {
    EnvVar fail("TOPPLE_SIGN_IN", "fail");
    TempDir dir;
    const auto r = winFromHome(dir);
    ASSERT_TRUE(r.is_object());
    ASSERT_EQ(r["level"]["complete"], true);
    const auto& s = r["services"];
    EXPECT_EQ(s["signedIn"], false);
    EXPECT_EQ(s["signInReplies"], nlohmann::json::array({"failed"}));
    EXPECT_GT(percentOf(s, "Wrecker"), 0.0);
    EXPECT_TRUE(s["scores"].empty());
}
