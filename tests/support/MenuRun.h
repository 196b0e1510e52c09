// A headless menu run for scenario tests: a save in a temporary folder holding the given values,
// the real scene opened on it, and taps pushed through the pointer the way a player's arrive.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/RectTransform.h"
#include "scenes/GameRuntime.h"
#include "support/LevelRun.h"
#include "support/RunProgram.h"

namespace topple::test {

class MenuRun {
  public:
    // Opens `scene` on a save holding `prefs` (integers), on a screen of `size` pixels.
    explicit MenuRun(const std::string& scene, const std::map<std::string, int>& prefs = {},
                     const std::filesystem::path& dataDir = {}, platform::Vector2 size = {600, 1000}) {
        RunOptions options;
        options.dataDir = dataDir.empty() ? dir_.path() : dataDir;
        options.scene = scene;
        options.width = static_cast<int>(size.x);
        options.height = static_cast<int>(size.y);
        runtime_ = std::make_unique<GameRuntime>(options);
        for (const auto& [key, value] : prefs) store().setInt(key, value);
        EXPECT_TRUE(runtime_->start());
        app().runFrame();
    }

    platform::Application& app() { return runtime_->app(); }
    platform::ProgressStore& store() { return platform::ProgressStore::current(); }
    const std::vector<std::string>& scenes() { return app().loadedScenes(); }
    static platform::Rect screenRect(const platform::GameObject& o) {
        return o.getComponent<platform::RectTransform>()->screenRect();
    }

    // Completes the level scene's stage, once the run has reached it, with `shots` counted as used.
    void completeStage(int shots) { completeWith(app(), shots, dropped_); }

    // Runs until `seconds` of game time have passed since the run began.
    void runUntilGameTime(double seconds) {
        while (platform::Time::timeAsDouble() < seconds) app().runFrame();
    }
    // Press and release over the middle of a rectangle, one frame each.
    void tap(const platform::Rect& r) {
        auto& input = *app().system<platform::InputSystem>();
        input.pushPointer(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
        input.pushButton(true);
        app().runFrame();
        input.pushButton(false);
        app().runFrame();
    }
    // Taps the control at an object path; a missing control fails the test.
    void tap(const std::string& path) {
        const platform::GameObject* o = platform::SceneManager::find(path);
        ASSERT_TRUE(o) << path;
        tap(screenRect(*o));
    }

  private:
    TempDir dir_;
    std::unique_ptr<GameRuntime> runtime_;
    int dropped_ = 0;
};

}  // namespace topple::test
