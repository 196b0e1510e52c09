// A headless level play for scenario tests: a fresh save in a temporary folder, the real
// "MainScene" with real physics, and pointer input pushed the way a player's would arrive.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "destruction/completionCollision.h"
#include "level/manager.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/RectTransform.h"
#include "progress/Constantes.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"
#include "support/RunProgram.h"
#include "support/Shots.h"

namespace topple::test {

// Drops n loose pieces (tagged like building pieces) onto open ground of the running level,
// one after another, and runs until the ground has recorded each; `dropped` counts the spots used.
inline void dropPieces(platform::Application& app, int n, int& dropped) {
    for (int k = 0; k < n; ++k) {
        const size_t before = manager::instance->session->recordedPieces().size();
        platform::GameObject& piece = platform::SceneManager::createObject("loose piece");
        piece.setTag("Bullet");
        // Each on a free spot of its own, so it lands on the ground and not on another piece.
        const int spot = dropped++;
        piece.transform().setPosition({-90.0f - 3.0f * static_cast<float>(spot % 40), 1.5f,
                                       -150.0f - 3.0f * static_cast<float>(spot / 40)});
        piece.addComponent<platform::BoxCollider>(platform::Vector3(1.0f));
        piece.addComponent<platform::Rigidbody>().setMass(50.0f);
        for (int frame = 0; frame < 240 && manager::instance->session->recordedPieces().size() == before;
             ++frame)
            app.runFrame();
        EXPECT_EQ(manager::instance->session->recordedPieces().size(), before + 1)
            << "piece " << k << " was not recorded";
    }
}

// Completes the running level's stage with `shots` counted as used, through pieces on the ground.
inline void completeWith(platform::Application& app, int shots, int& dropped) {
    useShots(*manager::instance->session, shots);
    manager::instance->checklevelcomplition();  // brings the threshold up to date, as the first strike would
    dropPieces(app, manager::instance->completionlevelcheckcount(), dropped);
}

class LevelRun {
  public:
    // Plays `stage` (absent: whatever the fresh store says) from a new save.
    explicit LevelRun(std::optional<int> stage = std::nullopt, std::uint64_t seed = 1)
        : LevelRun(stage, seed, {}) {}
    // The same with some options of the run set: development build, screen size, first scene.
    LevelRun(std::optional<int> stage, std::uint64_t seed, RunOptions options) {
        options.dataDir = dir_.path();
        options.seed = seed;
        if (options.scene.empty()) options.scene = "MainScene";
        options.stage = stage;
        runtime_ = std::make_unique<GameRuntime>(options);
        EXPECT_TRUE(runtime_->start());
        app().runFrame();  // starts run before the first update
    }

    platform::Application& app() { return runtime_->app(); }
    const std::filesystem::path& dataDir() const { return dir_.path(); }
    GameRuntime& runtime() { return *runtime_; }
    manager& level() { return *manager::instance; }
    LevelSession& session() { return *manager::instance->session; }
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

    // Press and release over the middle of the control at an object path, as a finger would;
    // a missing control fails the test.
    void tap(const std::string& path) {
        const platform::GameObject* o = platform::SceneManager::find(path);
        ASSERT_TRUE(o) << path;
        const platform::Rect r = o->getComponent<platform::RectTransform>()->screenRect();
        input().pushPointer(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        release();
    }

    // Drops n loose pieces (tagged like building pieces) onto open ground, one after another,
    // and runs until the ground has recorded each of them.
    void dropPieces(int n) { test::dropPieces(app(), n, dropped_); }
    // Completes the running stage with `shots` counted as used.
    void completeWith(int shots) { test::completeWith(app(), shots, dropped_); }

  private:
    TempDir dir_;
    std::unique_ptr<GameRuntime> runtime_;
    int dropped_ = 0;
};

}  // namespace topple::test
