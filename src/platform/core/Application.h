// The running engine: configuration, systems, clock, scheduler and scenes, and the frame loop.
// One application exists at a time; the static accessors of the engine reach it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/core/OwnedValues.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"

namespace platform {

struct ApplicationConfig {
    bool headless = true;
    bool development = false;  // the development-build flag
    int width = 600;           // screen size in pixels, also in headless runs
    int height = 1000;
    // Pixels per point of the display (2 on a 2x screen): the interface grows with it. Set by
    // --scale, or from the display's DPI where none is given.
    float uiScale = 1.0f;
    std::uint64_t seed = 0;
    // Real seconds per frame in headless runs: fixed, so runs repeat exactly.
    float headlessFrameSeconds = 1.0f / 60.0f;
    int maxPhysicsStepsPerFrame = 8;  // a stall must not spiral
};

class Application {
  public:
    explicit Application(ApplicationConfig config = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application& current();
    static bool exists();
    // The running application for what asks (named in the line): none is a set-up fault, and the
    // program stops with one line saying so.
    static Application& running(const char* asker);

    const ApplicationConfig& config() const { return config_; }
    // The window's drawable size changed: the configured screen size follows it (sizes below 1 are ignored).
    void setScreenSize(int width, int height) {
        if (width <= 0 || height <= 0) return;
        config_.width = width;
        config_.height = height;
    }
    // Values that are not finite or not above 0 are ignored.
    void setUiScale(float scale) {
        if (scale > 0.0f && scale < 1e6f) config_.uiScale = scale;
    }
    static bool isDevelopmentBuild();

    // Systems run in the order added.
    template <class T>
    T& addSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Loads the first scene at once (false, with one error line, if it is not registered).
    bool start(std::string_view sceneName);
    // One frame; realSeconds overrides the frame's real duration (window runs measure it).
    void runFrame(std::optional<float> realSeconds = std::nullopt);
    void runFrames(int frames);
    // Frames until this much real time has passed (headless: fixed frame length).
    void runRealSeconds(double seconds);
    // Frames until this much game time has passed.
    void runGameSeconds(double seconds);
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    TimeState& timeState() { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    void requestLoad(std::string name) { pendingLoads_.push_back(std::move(name)); }
    const std::vector<std::string>& loadedScenes() const { return loadedScenes_; }
    // The platform services installed for this run (see Installed).
    Services& services() { return services_; }
    // State of this run that the engine or the game would otherwise keep in statics (see Instance).
    OwnedValues& values() { return values_; }
    // The change count every scene of this run shares for its lists by type (see Scene).
    std::uint64_t& sceneChanges() { return sceneChanges_; }
    // Bumped on every change of a watched transform's placement or object's layer in this run
    // (Transform::watchPlacement): the physics layer looks for moves made by hand only when it
    // has moved since its last look.
    std::uint64_t& placementChanges() { return placementChanges_; }
    // A new object's id, unique in this run (objects may be made off the main thread).
    std::uint32_t newObjectId() { return nextObjectId_++; }
    // This run's log lines (see Log).
    LogBook& log() { return log_; }
    // This run's random source (see Random).
    RandomState& randomState() { return random_; }

    // Every scene made while this application exists says so as it is made and as it goes: one
    // that is still there when the application ends is ended with it (see Scene::endWithRun).
    void sceneMade(Scene& scene) { scenes_.push_back(&scene); }
    void sceneGone(Scene& scene);

    // The run report: scenes, log and what each system and section adds.
    nlohmann::json report() const;
    void addReportSection(std::string key, std::function<nlohmann::json()> section);

  private:
    void loadNow(const std::string& name);
    void forEachSystem(const std::function<void(EngineSystem&)>& f);

    ApplicationConfig config_;
    // Before the scenes, which count on it until the last of them goes.
    std::uint64_t sceneChanges_ = 1;
    std::uint64_t placementChanges_ = 0;
    // Before the scenes: their components may still look a service or a value up as they go.
    Services services_;
    OwnedValues values_;
    mutable LogBook log_;
    RandomState random_;
    std::atomic<std::uint32_t> nextObjectId_{1};
    TimeState time_;
    Scheduler scheduler_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<Scene*> scenes_;  // made in this run and not yet gone; before the scenes it owns
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::vector<std::string> pendingLoads_;
    std::vector<std::string> loadedScenes_;
    std::vector<std::pair<std::string, std::function<nlohmann::json()>>> reportSections_;
    // The wall-clock time of the slowest frame so far: what a player would feel as a stall.
    double longestFrameMs_ = 0;
    bool quitRequested_ = false;
};

}  // namespace platform
