// Assembles a run: services first (scenes read the store as they start), then systems, then scenes.
#include "scenes/GameRuntime.h"

#include "ads/AdHelper.h"
#include "ads/BannerScript.h"
#include "level/manager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/fracture/BuildingLoader.h"
#include "platform/fracture/FractureSystem.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/render/ScriptTargets.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/GamesService.h"
#include "platform/services/ServicesSystem.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/UISystem.h"
#include "progress/Constantes.h"
#include "progress/GameSettings.h"
#include "scenes/ExtrasReport.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelReport.h"
#include "scenes/ReplayRecorder.h"
#include "scenes/ServicesReport.h"
#include "shooting/Soundtrack.h"

namespace topple {

GameRuntime::GameRuntime(const RunOptions& options) : options_(options) {
    platform::ApplicationConfig config;
    config.headless = true;
    config.development = options.development;
    config.width = options.width;
    config.height = options.height;
    config.uiScale = options.uiScale.value_or(1.0f);
    config.seed = options.seed;
    app_ = std::make_unique<platform::Application>(config);
    // The game's debug chatter stays in the log and the report; a player's terminal gets it only in
    // a development run (Log::debug asks the application).

    // Systems in frame order: the services' answers (before anything reads the frame), input (a bad input
    // file is reported and the run goes on without it), physics with the fracture layer listening to its
    // contacts, the 2D world beside it, the interface, sound.
    app_->addSystem(std::make_unique<platform::ServicesSystem>());
    auto& input = app_->addSystem(std::make_unique<platform::InputSystem>());
    platform::ScriptTargets::connect(input);
    if (!options.inputFile.empty()) inputRejected_ = !input.loadScript(options.inputFile);
    app_->addSystem(
        std::make_unique<platform::AdService>(platform::AdSettings::withEnvironment(options.ads)));
    app_->addSystem(std::make_unique<platform::PhysicsWorld>());
    app_->addSystem(std::make_unique<platform::PhysicsWorld2D>());
    platform::registerFractureLoaders();
    app_->addSystem(std::make_unique<platform::FractureSystem>());
    app_->addSystem(std::make_unique<platform::UISystem>());
    app_->addSystem(std::make_unique<platform::AudioSystem>(
        options.sound ? std::unique_ptr<platform::AudioBackend>(platform::MixerAudioBackend::open())
                      : nullptr));

    installServices(options);
    if (options.stage) progress_->setInt(Constantes::PLAY_LEVEL, *options.stage);
    if (options.customStage) CustomStage::playing = options.customStage;
    if (options.showCompletion) manager::showCompletion = options.showCompletion;
    // A run that must leave no trace keeps no replays either.
    if (options.recordReplays && !options.inMemoryServices)
        app_->addSystem(std::make_unique<ReplayRecorder>(
            platform::DataDirectory::get(options.dataDir) / "replays", options.seed, options.development));
    games_->settings() = platform::GamesService::Settings::fromEnvironment();
    Constantes::describeGamesService(*games_);

    app_->addReportSection("analytics", [this] { return nlohmann::json(analytics_->events()); });
    app_->addReportSection("games", [this] {
        nlohmann::json reports = nlohmann::json::array();
        for (const auto& r : games_->reports())
            reports.push_back(
                {{"kind", r.kind == platform::GamesService::Report::Kind::Score ? "score" : "achievement"},
                 {"id", r.id},
                 {"value", r.value},
                 {"accepted", r.accepted}});
        return reports;
    });
    app_->addReportSection("prefs", [this] { return prefsJson(*progress_); });
    // Read once as the run starts (see start()), so a bad stored value is named once; the
    // settings screen changes them from there on.
    app_->addReportSection("settings", [] { return GameSettings::inForce().toJson(); });
    app_->addReportSection("level", levelReport);
    app_->addReportSection("services", [this] { return servicesReport(*games_); });
    app_->addReportSection("extras", extrasReport);
    registerGameScenes();
}

nlohmann::json prefsJson(const platform::ProgressStore& store) {
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& e : store.entries()) {
        // What the game would read as absent is shown as it is stored, marked unusable.
        if (!e.usable)
            prefs[e.key] = {{"stored", e.stored}, {"usable", false}, {"problem", e.problem}};
        else if (e.type == platform::ProgressStore::ValueType::Int)
            prefs[e.key] = e.intValue;
        else
            prefs[e.key] = e.stringValue;
    }
    return prefs;
}

void GameRuntime::installServices(const RunOptions& options) {
    using namespace platform;
    // A worker of this run's own: nothing a run asked for answers in the next one.
    worker_ = {*app_, std::make_unique<ServiceWorker>()};
    if (options.inMemoryServices) {
        progress_ = {*app_, ProgressStore::openInMemory()};
        analytics_ = {*app_, std::make_unique<AnalyticsLog>(std::filesystem::path())};
        games_ = {*app_, GamesService::openInMemory()};
        return;
    }
    const auto dir = DataDirectory::get(options.dataDir);
    progress_ = {*app_, ProgressStore::open(dir / "progress.sqlite3")};
    analytics_ = {*app_, std::make_unique<AnalyticsLog>(dir / "analytics.jsonl")};
    games_ = {*app_, GamesService::open(dir / "games.sqlite3")};
    // A file that cannot be had at all (its opener has said why): the run goes on in memory.
    if (!progress_) {
        progress_ = {*app_, ProgressStore::openInMemory()};
        Log::info("progress store: kept in memory for this run only");
    }
    if (!games_) {
        games_ = {*app_, GamesService::openInMemory()};
        Log::info("games service: achievements and scores are kept in memory for this run only");
    }
    // A frame's changes reach the disk together at its end: one sync, not one per change.
    progress_->batchByFrame();
    games_->batchByFrame();
}

GameRuntime::~GameRuntime() {
    // The play in progress is kept too, while its scene and the store still stand.
    if (auto* recorder = app_->system<ReplayRecorder>()) recorder->finish();
    // The worker stops before the services, so no answer in flight meets one that has gone.
    worker_.reset();
    games_.reset();
    analytics_.reset();
    progress_.reset();
    app_.reset();
}

bool GameRuntime::start() {
    GameSettings::inForce().apply();
    if (!app_->start(options_.scene.empty() ? std::string(bootSceneName) : options_.scene)) return false;
    // The first scene of the run carries the two persistent ad objects, whichever scene it is:
    // the controller the level scene finds by name, and the banner.
    platform::Scene& first = app_->activeScene();
    first.createObject("AdManager").addComponent<AdHelper>();
    first.createObject("Banner").addComponent<BannerScript>();
    first.createObject("Music").addComponent<Soundtrack>().gameObject().dontDestroyOnLoad();
    return true;
}

nlohmann::json GameRuntime::report() const {
    return app_->report();
}

}  // namespace topple
