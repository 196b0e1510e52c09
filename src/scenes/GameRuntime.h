// Everything a run of the game needs around the engine: the systems of the frame, the local
// platform services on the data directory, the scenes, and the run report.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"

namespace platform {
class ProgressStore;
}

namespace topple {

// The store as one JSON object, key to value (integers as numbers, strings as strings).
nlohmann::json prefsJson(const platform::ProgressStore& store);

struct RunOptions {
    std::filesystem::path dataDir;  // empty: the player's data directory
    std::uint64_t seed = 0;
    bool development = false;
    int width = 600;
    int height = 1000;
    std::filesystem::path inputFile;  // scripted input, headless runs
    std::string scene;                // start here instead of the boot scene
    std::optional<int> stage;         // written under "PlayLevel" before the start
    bool sound = false;               // play through the sound device (falls back to silence)
};

class GameRuntime {
  public:
    // Sets up the services and the headless systems; the window adds its own on top.
    explicit GameRuntime(const RunOptions& options);
    ~GameRuntime();

    platform::Application& app() { return *app_; }
    // Loads the first scene; false when it does not exist.
    bool start();
    nlohmann::json report() const;

  private:
    RunOptions options_;
    std::unique_ptr<platform::Application> app_;
};

}  // namespace topple
