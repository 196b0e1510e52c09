// The path shown while aiming, in a real window under Xvfb: with the pointer held down over a
// building the dotted arc and its end marker are drawn from the cannon, and they go with the shot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "level/manager.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "scenes/LevelReport.h"
#include "shooting/AimPreview.h"
#include "shooting/BallFire.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {

TEST(AimPreviewWindowTest, HoldingThePointerDownDrawsTheDottedPathToWhereTheBallWillMeetSomething) {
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
    if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    auto frame = [&] {
        runner.frame(runtime.app(), true);
        return runner.lastFrame();
    };
    auto* input = runtime.app().system<InputSystem>();
    for (int k = 0; k < 20; ++k) frame();
    ASSERT_NE(manager::instance, nullptr);
    const Vector3 face =
        manager::instance->placedBuildings().at(0).copy->transform().position() + Vector3(-2, 5, -4);
    const Vector3 screen = Camera::main()->worldToScreenPoint(face);
    input->pushPointer(screen.x, screen.y);
    for (int k = 0; k < 5; ++k) frame();
    const Picture before = frame();
    input->pushButton(true);
    frame();
    const Picture held = frame();
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        held.writePng(std::filesystem::temp_directory_path() / "topple-aim-path.png");

    const nlohmann::json shown = levelReport()["aimPreview"];
    ASSERT_TRUE(shown.is_object()) << shown.dump();
    EXPECT_TRUE(shown["showing"].get<bool>());
    ASSERT_EQ(shown["marker"]["met"], "piece");
    // Most of the dots, and the end marker, changed the picture where they stand.
    const auto& points = shown["points"];
    ASSERT_GT(points.size(), 5u);
    int sampled = 0, drawn = 0;
    auto look = [&](const nlohmann::json& p) {
        const Vector3 s =
            Camera::main()->worldToScreenPoint({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        if (s.x < 0 || s.y < 0 || s.x >= held.width || s.y >= held.height) return false;
        ++sampled;
        const bool changed = distance(before.pixel(int(s.x), int(s.y)), held.pixel(int(s.x), int(s.y))) > 40;
        drawn += changed;
        return changed;
    };
    for (const auto& p : points) look(p);
    ASSERT_GT(sampled, 5);
    EXPECT_GT(drawn, sampled * 3 / 4) << drawn << " of " << sampled << " dots drawn";
    EXPECT_TRUE(look(shown["marker"]["point"])) << "the end marker is drawn";

    // The release fires, and the path goes with it.
    input->pushButton(false);
    frame();
    frame();
    EXPECT_EQ(BallFire::instance->starcount(), 1);
    EXPECT_FALSE(levelReport()["aimPreview"]["showing"].get<bool>());
}

}  // namespace topple::test
