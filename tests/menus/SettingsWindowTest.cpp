// The settings screen as a window draws it under Xvfb, and its full screen and frame cap acting
// on that window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {
namespace {
// A pixel holds red in its top byte, then green, then blue; the lowest byte is ignored. All three
// must pass 235, so 240, 240, 240 counts and 240, 240, 230 does not.
bool isWhite(std::uint32_t p) {
    return (int(p >> 24) & 255) > 235 && (int(p >> 16) & 255) > 235 && (int(p >> 8) & 255) > 235;
}
// The upper bound on red keeps white out: 50, 120, 220 counts, while 255, 255, 255 fails on red
// and green.
bool isControlBlue(std::uint32_t p) {
    const int r = int(p >> 24) & 255, g = int(p >> 16) & 255, b = int(p >> 8) & 255;
    return b > 180 && r < 90 && g > 90 && g < 150;
}
// A missing object fails the test but does not stop it; the empty rectangle lets the caller go on
// without a null dereference.
Rect rectOf(const std::string& path) {
    const GameObject* o = SceneManager::find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<RectTransform>()->screenRect() : Rect{};
}
}  // namespace

TEST(SettingsWindowTest, TheScreenIsDrawnOverTheHomeScreenAndDrivesTheWindow) {
    TempDir dir;
    RunOptions options;
    options.dataDir = dir.path();
    options.seed = 1;
    options.scene = "HomeSene";
    // Declared after the folder and before the runner, so destruction runs the other way: window
    // first, then game, then its data folder.
    GameRuntime runtime(options);
    ASSERT_TRUE(runtime.start());
    WindowRunner runner;
    WindowConfig config;
    config.vsync = false;
    if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    auto frames = [&](int n) {
        for (int k = 0; k < n; ++k) runner.frame(runtime.app(), true);
        return runner.lastFrame();
    };
    auto& input = *runtime.app().system<InputSystem>();
    // The rectangle is looked up on each tap because the layout can move when the window changes
    // size. Press and release get a frame each, so the input system sees the button down before it
    // goes up.
    auto tap = [&](const std::string& path) {
        const Rect r = rectOf(path);
        input.pushPointer(r.x + r.width / 2, r.y + r.height / 2);
        input.pushButton(true);
        frames(1);
        input.pushButton(false);
        frames(1);
    };
    frames(3);
    tap("Canvas/SettingsButton");
    Picture screen = frames(2);
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        screen.writePng(std::filesystem::temp_directory_path() / "settings-screen.png");
    // The panel's labels and controls cover part of the white, so a share is asked for, not a full
    // fill.
    EXPECT_GT(shareWhere(screen, rectOf("Canvas/Settings/Panel"), isWhite, {6, 4}), 0.4);
    EXPECT_GT(shareWhere(screen, rectOf("Canvas/Settings/Panel/FrameCapButton"), isControlBlue, {6, 4}), 0.3);

    // Full screen fills Xvfb's 1280 x 1024 screen and gives the window back its size after.
    tap("Canvas/Settings/Panel/FullscreenButton");
    frames(2);
    EXPECT_TRUE(runner.fullscreen());
    EXPECT_EQ(runner.width(), 1280);
    tap("Canvas/Settings/Panel/FullscreenButton");
    frames(2);
    EXPECT_FALSE(runner.fullscreen());
    // The config above sets no width, so 600 is the default one the window must return to.
    EXPECT_EQ(runner.width(), 600);
    // The frame cap goes from the display's rate to 30 frames a second.
    tap("Canvas/Settings/Panel/FrameCapButton");
    EXPECT_NEAR(runner.frameCap(), 30.0, 0.01);
}

}  // namespace topple::test
