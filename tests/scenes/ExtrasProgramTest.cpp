// The extra launchers' scenes run by the real program, headless, from a scripted input file, and
// what the run report's extras section says of them.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

using topple::test::runTopple;
using topple::test::TempDir;

namespace {
// Each test writes its input script into a temporary folder, runs the program on it for a fixed
// number of frames and checks the parsed report. The range test derives the expected launch
// velocity from the reported target and start point. The cup test derives the expected force from
// the scripted drag and then looks at how the throw ended.
nlohmann::json run(const TempDir& dir, const std::string& scene, const std::string& input, int frames) {
    const auto inputFile = dir.path() / "input.jsonl";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(inputFile) << input;
    const auto reportFile = dir.path() / "report.json";
    const auto r = runTopple("--headless --scene " + scene + " --frames " + std::to_string(frames) +
                             " --data-dir " + (dir.path() / "data").string() + " --input " +
                             inputFile.string() + " --report " + reportFile.string());
    EXPECT_EQ(r.exitCode, 0);
    std::ifstream in(reportFile);
    // With exceptions turned off, malformed JSON gives a discarded value, and an absent report
    // gives null. Neither contains "extras", so the callers' first assertion stops the test.
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}
}  // namespace

TEST(ExtrasProgramTest, ARangeShotIsReportedWithTheVelocityItsTargetGives) {
    TempDir dir;
    const auto report = run(dir, "RangeScene",
                            R"({"frame": 1, "pointer": [57, 135]}
{"frame": 10, "press": true}
{"frame": 11, "release": true}
)",
                            30);
    ASSERT_TRUE(report.contains("extras")) << report.dump();
    const auto& range = report["extras"]["range"];
    ASSERT_EQ(range["shots"].size(), 1u);
    const auto& shot = range["shots"][0];
    const auto& target = range["target"];
    // The horizontal axes carry three times the distance to the target; the vertical one below has
    // a formula of its own.
    for (int axis : {0, 2})
        EXPECT_NEAR(shot["velocity"][axis].get<float>(),
                    3 * (target[axis].get<float>() - shot["from"][axis].get<float>()), 1e-3f);
    EXPECT_NEAR(shot["velocity"][1].get<float>(),
                (target[1].get<float>() - shot["from"][1].get<float>()) / 3 + 38.259f, 1e-3f);
    // The whole flight, from the shoot point down to where it first strikes.
    ASSERT_EQ(range["preview"].size(), 48u);
    EXPECT_EQ(range["preview"][0], shot["from"]);
    // Index 47 is the last of the 48 points, so the arc has to end lower than it began.
    EXPECT_LT(range["preview"][47][1].get<float>(), shot["from"][1].get<float>());
}

TEST(ExtrasProgramTest, AScriptedThrowLandsInTheCupAndTheReportSaysSo) {
    TempDir dir;
    const auto report = run(dir, "CupScene",
                            R"({"frame": 3, "pointer": [100, 216]}
{"frame": 5, "press": true}
{"frame": 6, "pointer": [88, 168]}
{"frame": 7, "pointer": [76, 120]}
{"frame": 8, "pointer": [64, 72]}
{"frame": 9, "pointer": [51, 23]}
{"frame": 20, "release": true}
)",
                            200);
    ASSERT_TRUE(report.contains("extras")) << report.dump();
    const auto& cup = report["extras"]["cup"];
    ASSERT_EQ(cup["launches"].size(), 1u);
    // 49 x 193 pixels at 62.5 pixels a metre, times 4 per metre of drag.
    EXPECT_NEAR(cup["launches"][0]["force"][0].get<float>(), 49 / 62.5f * 4, 1e-3f);
    // The pointer goes from (100, 216) to (51, 23) and the force points the opposite way, so both
    // parts are positive: about 3.136 and 12.352.
    EXPECT_NEAR(cup["launches"][0]["force"][1].get<float>(), 193 / 62.5f * 4, 1e-3f);
    EXPECT_EQ(cup["landings"], 1);
    EXPECT_FALSE(cup["held"].get<bool>());
    EXPECT_EQ(cup["dots"].size(), 18u);
    EXPECT_EQ(report["physics2d"]["dynamic"], 1);
}
