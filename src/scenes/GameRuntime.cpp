// Assembles a run: services first (scenes read the store as they start), then systems, then scenes.
#include "scenes/GameRuntime.h"

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "scenes/GameScenes.h"

namespace topple {

GameRuntime::GameRuntime(const RunOptions& options) : options_(options) {
    platform::ApplicationConfig config;
    config.headless = true;
    config.development = options.development;
    config.width = options.width;
    config.height = options.height;
    config.seed = options.seed;
    app_ = std::make_unique<platform::Application>(config);
    registerGameScenes();
}

GameRuntime::~GameRuntime() = default;

bool GameRuntime::start() {
    return app_->start(options_.scene.empty() ? std::string(bootSceneName) : options_.scene);
}

nlohmann::json GameRuntime::report() const { return app_->report(); }

}  // namespace topple
