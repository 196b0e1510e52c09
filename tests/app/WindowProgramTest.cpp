// The played window of the real program under Xvfb: it opens as the save game's window keys
// say, fitted to the screen, unless --size or --fullscreen decide; --fps is checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace topple::test {
namespace {

// The window's opening line of a short windowed run ("window: WxH, OpenGL ..."), or "".
std::string windowLine(const TempDir& dir, const std::string& args) {
    const std::string report = (dir / "report.json").string();
    const auto r =
        runTopple("--scene HomeSene --frames 3 --data-dir " + dir.str() + " --report " + report + " " + args);
    if (r.exitCode != 0) return "exit " + std::to_string(r.exitCode);
    std::ifstream in(report);
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) return "no report";
    for (const auto& line : json["log"]) {
        const std::string text = line["text"];
        if (text.rfind("window: ", 0) == 0) return text.substr(0, text.find(','));
    }
    return "";
}

}  // namespace

TEST(WindowProgramTest, TheWindowOpensAsTheSaveSaysFittedToTheScreen) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a window run";
    TempDir dir;
    const std::string d = " --data-dir " + dir.str();
    // Xvfb's screen is 1280 x 1024 and no window manager frames the window.
    EXPECT_EQ(windowLine(dir, ""), "window: 600x1000") << "the portrait default fits";
    ASSERT_EQ(runTopple("prefs set window.width 900 --int" + d).exitCode, 0);
    ASSERT_EQ(runTopple("prefs set window.height 1600 --int" + d).exitCode, 0);
    EXPECT_EQ(windowLine(dir, ""), "window: 576x1024") << "too tall: made smaller in its shape";
    EXPECT_EQ(windowLine(dir, "--size 500x700"), "window: 500x700") << "--size decides";
    ASSERT_EQ(runTopple("prefs set window.fullscreen true" + d).exitCode, 0);
    EXPECT_EQ(windowLine(dir, ""), "window: 1280x1024") << "left full screen, opens full screen";
    EXPECT_EQ(windowLine(dir, "--size 500x700"), "window: 500x700");
    ASSERT_EQ(runTopple("prefs set window.width 12 --int" + d).exitCode, 0);
    ASSERT_EQ(runTopple("prefs set window.fullscreen false" + d).exitCode, 0);
    EXPECT_EQ(windowLine(dir, ""), "window: 600x1000") << "an unusable size is passed over";
}

TEST(WindowProgramTest, FpsIsCheckedAndZeroRunsUncapped) {
    TempDir dir;
    const std::string d = " --data-dir " + dir.str();
    EXPECT_EQ(runTopple("--headless --frames 2 --fps 30" + d).exitCode, 2) << "no window to pace";
    EXPECT_EQ(runTopple("--frames 2 --fps -1" + d).exitCode, 2);
    EXPECT_EQ(runTopple("--frames 2 --fps many" + d).exitCode, 2);
    if (!std::getenv("DISPLAY")) return;
    EXPECT_EQ(runTopple("--scene HomeSene --frames 3 --fps 0" + d).exitCode, 0);
}

}  // namespace topple::test
