// Everything a run of the game needs around the engine: the systems of the frame, the local
// platform services on the data directory, the scenes, and the run report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "level/CustomStage.h"
#include "level/ShownCompletion.h"
#include "platform/core/Application.h"
#include "platform/core/Installed.h"
#include "platform/services/AdService.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/GamesService.h"
#include "platform/services/ServiceWorker.h"
#include "platform/storage/ProgressStore.h"

namespace topple {

// The store as one JSON object, key to value (integers as numbers, strings as strings).
nlohmann::json prefsJson(const platform::ProgressStore& store);

struct RunOptions {
    std::filesystem::path dataDir;  // empty: the player's data directory
    std::uint64_t seed = 0;
    bool development = false;
    int width = 600;
    int height = 1000;
    // Pixels per point of the interface (--scale); none: 1, or the display's where a window has one.
    std::optional<float> uiScale;
    std::filesystem::path inputFile;  // scripted input, headless runs
    std::string scene;                // start here instead of the boot scene
    std::optional<int> stage;         // written under "PlayLevel" before the start
    // Played by the level scene instead of the catalogue's "PlayLevel" (a stage file).
    std::optional<CustomStage> customStage;
    // The level scene opens on this win's completion panel, shown again (after watching it).
    std::optional<ShownCompletion> showCompletion;
    bool sound = false;  // play through the sound device (falls back to silence)
    // The services keep nothing on disk: twins in memory, for runs that must leave no trace.
    bool inMemoryServices = false;
    bool recordReplays = true;          // keep a replay of each level play in the data folder
    platform::AdService::Settings ads;  // load time, no fill, video length of the local ad service
};

class GameRuntime {
  public:
    // Sets up the headless systems and installs the services; the window adds its own on top.
    explicit GameRuntime(const RunOptions& options);
    // Removes the services from the application and closes them, then ends the application.
    ~GameRuntime();
    GameRuntime(const GameRuntime&) = delete;
    GameRuntime& operator=(const GameRuntime&) = delete;

    platform::Application& app() { return *app_; }
    // Loads the first scene; false when it does not exist.
    bool start();
    nlohmann::json report() const;
    // True when an input file was given and refused (the run goes on without it).
    bool inputRejected() const { return inputRejected_; }

  private:
    void installServices(const RunOptions& options);

    RunOptions options_;
    std::unique_ptr<platform::Application> app_;
    // The services this run installs, each removed and closed before the application ends (in
    // the reverse order of these lines). A new service joins as one more line here.
    platform::Installed<platform::ServiceWorker> worker_;
    platform::Installed<platform::ProgressStore> progress_;
    platform::Installed<platform::AnalyticsLog> analytics_;
    platform::Installed<platform::GamesService> games_;
    bool inputRejected_ = false;
};

}  // namespace topple
