// The played window of the real program under Xvfb: it opens as the save game's window keys and
// settings say, fitted to the screen, unless --size, --fullscreen or --fps decide; --fps is checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace topple::test {
namespace {

// The window's opening line of a short windowed run ("window: WxH, OpenGL ..."), or "": up to
// its first comma, or whole.
std::string windowLine(const TempDir& dir, const std::string& args, bool whole = false) {
    const std::string report = (dir / "report.json").string();
    const auto r =
        runTopple("--scene HomeSene --frames 3 --data-dir " + dir.str() + " --report " + report + " " + args);
    if (r.exitCode != 0) return "exit " + std::to_string(r.exitCode);
    std::ifstream in(report);
    const auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded()) return "no report";
    for (const auto& line : json["log"]) {
        const std::string text = line["text"];
        if (text.rfind("window: ", 0) == 0) return whole ? text : text.substr(0, text.find(','));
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
    ASSERT_EQ(runTopple("prefs set SETTING_FULLSCREEN 1 --int" + d).exitCode, 0);
    EXPECT_EQ(windowLine(dir, ""), "window: 1280x1024") << "the full screen setting, opens full screen";
    EXPECT_EQ(windowLine(dir, "--size 500x700"), "window: 500x700");
    ASSERT_EQ(runTopple("prefs set window.width 12 --int" + d).exitCode, 0);
    ASSERT_EQ(runTopple("prefs set SETTING_FULLSCREEN 0 --int" + d).exitCode, 0);
    EXPECT_EQ(windowLine(dir, ""), "window: 600x1000") << "an unusable size is passed over";
    // A save from before the setting keeps its window's full screen.
    TempDir older;
    ASSERT_EQ(runTopple("prefs set window.fullscreen true --data-dir " + older.str()).exitCode, 0);
    EXPECT_EQ(windowLine(older, ""), "window: 1280x1024");
}

TEST(WindowProgramTest, TheFrameCapSettingPacesTheWindowUnlessFpsSaysOtherwise) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a window run";
    TempDir dir;
    const std::string d = " --data-dir " + dir.str();
    const auto capOf = [&](const std::string& args) {
        const std::string line = windowLine(dir, args, true);
        const auto at = line.find("at most ");
        return at != std::string::npos                          ? line.substr(at, line.find(',', at) - at)
               : line.find("no frame cap") != std::string::npos ? "none"
                                                                : line;
    };
    EXPECT_EQ(capOf(""), "at most 60 frames a second") << "Xvfb's rate";
    ASSERT_EQ(runTopple("prefs set SETTING_FPS_CAP 30 --int" + d).exitCode, 0);
    EXPECT_EQ(capOf(""), "at most 30 frames a second");
    EXPECT_EQ(capOf("--fps 45"), "at most 45 frames a second");
    ASSERT_EQ(runTopple("prefs set SETTING_FPS_CAP 0 --int" + d).exitCode, 0);
    EXPECT_EQ(capOf(""), "none");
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
