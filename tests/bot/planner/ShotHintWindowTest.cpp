// The hint's ghost arc in a real window under Xvfb: tapping the control draws the arc from the
// cannon over the play area, and nothing is fired.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bot/planner/ShotHint.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {

// The arc is judged by comparing two pictures of the same window, one taken before the tap and one
// after. Each arc point is projected to its pixel, and a point counts as drawn when that pixel
// changed colour.
TEST(ShotHintWindowTest, TappingTheHintDrawsItsArcFromTheCannon) {
    TempDir dir;
    RunOptions options;
    options.dataDir = dir.path();
    options.seed = 1;
    options.scene = "MainScene";
    options.stage = 5;
    GameRuntime runtime(options);
    ASSERT_TRUE(runtime.start());
    WindowRunner runner;
    WindowConfig config;
    config.vsync = false;
    // A machine without a display skips the test here instead of failing it, before any picture is
    // taken.
    if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    // The lambda returns its picture by value, so the one kept as the baseline is not tied to what
    // later frames draw.
    auto frame = [&] {
        runner.frame(runtime.app(), true);
        return runner.lastFrame();
    };
    // Thirty frames run before the baseline, because anything that still changes between the two
    // pictures would count as arc.
    for (int k = 0; k < 30; ++k) frame();
    const Picture before = frame();
    GameObject* button = SceneManager::find("Canvas/HintButton");
    ASSERT_NE(button, nullptr);
    const Rect r = button->getComponent<RectTransform>()->screenRect();
    auto* input = runtime.app().system<InputSystem>();
    input->pushPointer(r.x + r.width / 2, r.y + r.height / 2);
    // Press and release go into separate frames, so the button sees the pointer down in one frame
    // and up in the next.
    input->pushButton(true);
    frame();
    input->pushButton(false);
    frame();
    const Picture after = frame();
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        after.writePng(std::filesystem::temp_directory_path() / "topple-hint-arc.png");

    auto* hint = SceneManager::activeScene().findObjectOfType<ShotHint>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->showing());
    EXPECT_EQ(BallFire::instance->starcount(), 0);
    // The middle stretch of the arc, on screen: most of its points changed colour.
    const auto& arc = hint->arc->positions;
    int sampled = 0, drawn = 0;
    // Only the middle half is sampled: with 40 points, k runs from 10 to 29, leaving out both
    // ends.
    for (size_t k = arc.size() / 4; k < arc.size() * 3 / 4; ++k) {
        const Vector3 s = Camera::main()->worldToScreenPoint(arc[k]);
        // Points projected outside the picture have no pixel to compare, so they count neither as
        // sampled nor as drawn.
        if (s.x < 0 || s.y < 0 || s.x >= after.width || s.y >= after.height) continue;
        ++sampled;
        drawn += distance(before.pixel(int(s.x), int(s.y)), after.pixel(int(s.x), int(s.y))) > 40;
    }
    ASSERT_GT(sampled, 10);
    // The division is in whole numbers: 11 sampled points give 33 / 4 = 8, so at least 9 must have
    // changed.
    EXPECT_GT(drawn, sampled * 3 / 4) << drawn << " of " << sampled << " arc points drawn";
}

}  // namespace topple::test
