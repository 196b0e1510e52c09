// The keyboard's focus ring and the quit question as a window draws them under Xvfb.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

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
// Red sits in the top byte, then green, then blue; the lowest byte is ignored. 0xFFD23CFF gives
// 255, 210, 60 and passes, while pure white fails on both green and blue.
bool isRing(std::uint32_t p) {  // the ring's gold
    const int r = int(p >> 24) & 255, g = int(p >> 16) & 255, b = int(p >> 8) & 255;
    return r > 230 && g > 190 && g < 235 && b < 100;
}
bool isWhite(std::uint32_t p) {
    return (int(p >> 24) & 255) > 235 && (int(p >> 16) & 255) > 235 && (int(p >> 8) & 255) > 235;
}
// A missing object is recorded as a failure but does not stop the test; the caller goes on with an
// empty rectangle.
Rect rectOf(const std::string& path) {
    const GameObject* o = SceneManager::find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<RectTransform>()->screenRect() : Rect{};
}
}  // namespace

TEST(FocusWindowTest, TheRingFramesTheFocusedControlAndEscapeDrawsTheQuitQuestion) {
    TempDir dir;
    RunOptions options;
    options.dataDir = dir.path();
    options.seed = 1;
    options.scene = "HomeSene";
    GameRuntime runtime(options);
    ASSERT_TRUE(runtime.start());
    WindowRunner runner;
    WindowConfig config;
    config.vsync = false;
    // The skip returns from the test at once, so nothing below runs without a window.
    if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    auto frames = [&](int n) {
        for (int k = 0; k < n; ++k) runner.frame(runtime.app(), true);
        return runner.lastFrame();
    };
    auto& input = *runtime.app().system<InputSystem>();
    auto key = [&](Key k) {
        input.pushKey(k, true);
        frames(1);
        input.pushKey(k, false);
        frames(1);
    };
    frames(3);
    const Rect stages = rectOf("Canvas/StagesButton");
    // A band just outside the control's edges, where the ring lies.
    const Rect above{stages.x + 10, stages.y + stages.height + 1, stages.width - 20, 4};
    // No key has been pressed yet, so the band must hold no gold; gold found later then comes from
    // the ring.
    EXPECT_EQ(count(frames(1), above, isRing, {0, 1}), 0);
    // The first press only shows the focus, on PlayButton; the second moves it to StagesButton.
    key(Key::DownArrow);
    key(Key::DownArrow);
    Picture ringed = frames(2);
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        ringed.writePng(std::filesystem::temp_directory_path() / "focus-ring.png");
    // The band is 4 high and the bar is one row's worth: for a control 200 wide it spans 180, and
    // more than 180 gold pixels are needed.
    EXPECT_GT(count(ringed, above, isRing, {0, 1}), static_cast<int>(above.width));
    // The pointer moving takes the ring away.
    input.pushPointer(5, 5);
    EXPECT_EQ(count(frames(2), above, isRing, {0, 1}), 0);

    key(Key::Escape);
    Picture question = frames(2);
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        question.writePng(std::filesystem::temp_directory_path() / "quit-question.png");
    // Looked up only now, since the panel exists only once Escape has opened the question.
    const Rect panel = rectOf("Canvas/QuitQuestion/Panel");
    EXPECT_GT(shareWhere(question, panel, isWhite, {6, 4}), 0.4);
    EXPECT_GT(shareWhere(question, rectOf("Canvas/QuitQuestion/Panel/QuitButton"), isWhite, {6, 4}), 0.0);
}

}  // namespace topple::test
