// A headless level play for scenario tests: a fresh save in a temporary folder, the real
// "MainScene" with real physics, and pointer input pushed the way a player's would arrive.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "level/manager.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"
#include "support/RunProgram.h"

namespace topple::test {

class LevelRun {
public:
    // Plays `stage` (absent: whatever the fresh store says) from a new save.
    explicit LevelRun(std::optional<int> stage = std::nullopt, std::uint64_t seed = 1) {
        RunOptions options;
        options.dataDir = dir_.path();
        options.seed = seed;
        options.scene = "MainScene";
        options.stage = stage;
        runtime_ = std::make_unique<GameRuntime>(options);
        EXPECT_TRUE(runtime_->start());
        app().runFrame();  // starts run before the first update
    }

    platform::Application& app() { return runtime_->app(); }
    GameRuntime& runtime() { return *runtime_; }
    manager& level() { return *manager::instance; }
    BallFire& cannon() { return *BallFire::instance; }
    platform::ProgressStore& store() { return platform::ProgressStore::current(); }
    platform::InputSystem& input() { return *app().system<platform::InputSystem>(); }

    // Moves the pointer over a world point through the main camera.
    void pointAt(const platform::Vector3& world) {
        const platform::Vector3 screen = platform::Camera::main()->worldToScreenPoint(world);
        input().pushPointer(screen.x, screen.y);
        app().runFrame();
    }
    // Press in one frame, release in the next: the shot leaves on the release.
    void release() {
        input().pushButton(true);
        app().runFrame();
        input().pushButton(false);
        app().runFrame();
    }
    void runGameSeconds(double seconds) { app().runGameSeconds(seconds); }

private:
    TempDir dir_;
    std::unique_ptr<GameRuntime> runtime_;
};

}  // namespace topple::test
