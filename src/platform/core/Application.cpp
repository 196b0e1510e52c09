// The frame loop. Order: input, physics steps, delayed calls, routines, starts and updates,
// interface, drawing, destruction, scene loads.
#include "platform/core/Application.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"

namespace platform {
namespace {
// Advances one clock per frame and hands control to the systems, the scheduler and two scenes, the
// persistent scene before the active one. The constructor sets a file-level pointer and the
// destructor clears it, and through it the SceneManager statics reach the running application.
// loadScene only queues a name, which runFrame takes up near its end through loadNow, while start
// calls loadNow at once. A scene's builder must be registered before either is asked for it, as
// both refuse unknown names.
Application* currentApp = nullptr;

// The scenes a run can load: registered by whoever runs it, gone with it.
struct SceneRegistry {
    // The transparent comparator lets hasScene look up a string_view without building a string.
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
};
std::map<std::string, SceneManager::Builder, std::less<>>& registry() {
    return Application::running("the scene registry").values().get<SceneRegistry>().builders;
}
}  // namespace

Application::Application(ApplicationConfig config) : config_(config) {
    assert(!currentApp && "one application at a time");
    currentApp = this;
    random_ = Random::seeded(config_.seed);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", true);
    persistent_->beginRunning();
    // An unnamed scene fills the slot until start, so activeScene() has something to return; it is
    // not entered in loadedScenes_.
    active_ = std::make_unique<Scene>("", true);
    active_->beginRunning();
}

Application::~Application() {
    // Scenes go before the systems, whose worlds their components still reference; systems that
    // call components from threads of their own stop that first.
    forEachSystem([](EngineSystem& s) { s.applicationEnding(); });
    active_.reset();
    persistent_.reset();
    Resources::clearCache();
    // A scene someone else holds (a benchmark's world, a tool's) ends with the run its objects live
    // in, while that run's worlds and values still stand; afterwards it is an empty scene of its own.
    while (!scenes_.empty()) scenes_.back()->endWithRun();
    systems_.clear();
    currentApp = nullptr;
}

void Application::sceneGone(Scene& scene) {
    scenes_.erase(std::remove(scenes_.begin(), scenes_.end(), &scene), scenes_.end());
}

Application& Application::current() {
    assert(currentApp && "no application is running");
    return *currentApp;
}

Application& Application::running(const char* asker) {
    // Unlike the assert in current(), this check also works in builds with NDEBUG, so the caller
    // never receives a null reference.
    if (!currentApp) {
        std::fprintf(stderr, "fatal: %s is asked for outside any application; make the Application first\n",
                     asker);
        std::abort();
    }
    return *currentApp;
}

bool Application::exists() {
    return currentApp != nullptr;
}

bool Application::isDevelopmentBuild() {
    return currentApp && currentApp->config_.development;
}

void Application::forEachSystem(const std::function<void(EngineSystem&)>& f) {
    // A hook must not add a system, since growing systems_ would invalidate this loop's iterator.
    for (const auto& s : systems_) f(*s);
}

bool Application::start(std::string_view sceneName) {
    if (!SceneManager::hasScene(sceneName)) {
        Log::error("start: no scene named '" + std::string(sceneName) + "'");
        return false;
    }
    loadNow(std::string(sceneName));
    // A scene its builder refused has said why; the run does not go on with half a scene.
    return !active_->refused();
}

void Application::loadNow(const std::string& name) {
    auto it = registry().find(name);
    if (it == registry().end()) return;  // checked when requested
    forEachSystem([&](EngineSystem& s) { s.sceneUnloading(*active_); });
    active_.reset();
    // active_ is replaced before the builder runs, so a builder that calls
    // SceneManager::createObject fills the new scene. Components awake on attachment only in a
    // running scene, so filling it before beginRunning keeps them from awaking while later objects
    // are still missing.
    active_ = std::make_unique<Scene>(name, true);
    it->second(*active_);
    loadedScenes_.push_back(name);
    active_->beginRunning();
    forEachSystem([&](EngineSystem& s) { s.sceneLoaded(*active_); });
}

void Application::runFrame(std::optional<float> realSeconds) {
    const auto began = std::chrono::steady_clock::now();
    struct Timed {
        std::chrono::steady_clock::time_point began;
        double& longest;
        ~Timed() {
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
            longest = std::max(longest, took.count());
        }
    } timed{began, longestFrameMs_};
    const float real = std::clamp(realSeconds.value_or(config_.headlessFrameSeconds), 0.0f, 0.25f);
    time_.frameCount += 1;
    time_.unscaledDeltaTime = real;
    time_.unscaledTime += real;
    time_.deltaTime = real * time_.timeScale;
    time_.gameTime += time_.deltaTime;

    forEachSystem([](EngineSystem& s) { s.beginFrame(); });

    time_.fixedAccumulator += time_.deltaTime;
    int steps = 0;
    // A small tolerance so that 0.02 s of accumulated float time still counts as one step.
    while (time_.fixedAccumulator >= Time::fixedDeltaTime - 1e-7 && steps < config_.maxPhysicsStepsPerFrame) {
        forEachSystem([](EngineSystem& s) { s.fixedStep(Time::fixedDeltaTime); });
        time_.fixedAccumulator -= Time::fixedDeltaTime;
        ++steps;
    }
    if (steps == config_.maxPhysicsStepsPerFrame)
        time_.fixedAccumulator = std::min(time_.fixedAccumulator, static_cast<double>(Time::fixedDeltaTime));

    scheduler_.runDueCalls(time_.gameTime);
    scheduler_.runDueRoutines(time_.gameTime, time_.frameCount);

    persistent_->startAndUpdate();
    active_->startAndUpdate();

    persistent_->interfacePass();
    active_->interfacePass();
    forEachSystem([](EngineSystem& s) { s.interfacePass(); });

    forEachSystem([](EngineSystem& s) { s.render(); });

    persistent_->removeDestroyed();
    active_->removeDestroyed();

    // Loads requested during the frame, in order; the last one is the scene that remains.
    std::vector<std::string> loads;
    loads.swap(pendingLoads_);
    for (const auto& name : loads) loadNow(name);

    forEachSystem([](EngineSystem& s) { s.endFrame(); });
}

void Application::runFrames(int frames) {
    // quit() is looked at between frames, so the frame that calls it still runs to its end.
    for (int i = 0; i < frames && !quitRequested_; ++i) runFrame();
}

void Application::runRealSeconds(double seconds) {
    // The 1e-9 absorbs rounding in the summed time, which could otherwise cost an extra frame. At
    // the default 1/60 s, 0.05 s takes 3 frames.
    const double end = time_.unscaledTime + seconds - 1e-9;
    while (time_.unscaledTime < end && !quitRequested_) runFrame();
}

void Application::runGameSeconds(double seconds) {
    // While timeScale is 0 this keeps running frames, until one of them raises the scale again or
    // quits.
    const double end = time_.gameTime + seconds - 1e-9;
    while (time_.gameTime < end && !quitRequested_) runFrame();
}

void Application::addReportSection(std::string key, std::function<nlohmann::json()> section) {
    reportSections_.emplace_back(std::move(key), std::move(section));
}

nlohmann::json Application::report() const {
    nlohmann::json r = nlohmann::json::object();
    r["scenes"] = loadedScenes_;
    nlohmann::json log = nlohmann::json::array();
    {
        std::lock_guard lock(log_.mutex);  // the ad service's worker may be writing
        for (const auto& line : log_.lines)
            log.push_back({{"level", toString(line.level)}, {"text", line.text}});
    }
    r["log"] = std::move(log);
    for (const auto& s : systems_) s->report(r);
    for (const auto& [key, section] : reportSections_) {
        nlohmann::json value = section();
        if (!value.is_null()) r[key] = std::move(value);  // a section with nothing to say is left out
    }
    // Whoever says how the run ended, the slowest frame is the engine's to tell.
    nlohmann::json& run = r["run"];
    if (!run.contains("frames")) run["frames"] = time_.frameCount;
    run["longestFrameMs"] = longestFrameMs_;
    return r;
}

// SceneManager: thin statics over the running application.

void SceneManager::registerScene(std::string name, Builder builder) {
    // Registering a name again replaces its builder; later loads use the new one.
    registry()[std::move(name)] = std::move(builder);
}

bool SceneManager::hasScene(std::string_view name) {
    return registry().find(name) != registry().end();
}

std::vector<std::string> SceneManager::sceneNames() {
    std::vector<std::string> names;
    for (const auto& [name, builder] : registry()) names.push_back(name);
    return names;
}

void SceneManager::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        Log::error("loadScene: no scene named '" + std::string(name) + "'");
        return;
    }
    Application::current().requestLoad(std::string(name));
}

Scene& SceneManager::activeScene() {
    return Application::current().activeScene();
}
Scene& SceneManager::persistentScene() {
    return Application::current().persistentScene();
}

GameObject* SceneManager::find(std::string_view nameOrPath) {
    // The persistent scene is searched first, so an object there hides one of the same name in the
    // active scene.
    if (GameObject* o = persistentScene().find(nameOrPath)) return o;
    return activeScene().find(nameOrPath);
}

GameObject& SceneManager::createObject(std::string name, Transform* parent) {
    return activeScene().createObject(std::move(name), parent);
}

GameObject& SceneManager::instantiate(const GameObject& original, Transform* parent) {
    // A copy goes into its parent's scene, so a child made under a persistent parent is not lost
    // at the next scene load.
    Scene& target = parent ? parent->gameObject().scene() : activeScene();
    return target.instantiate(original, parent);
}

void SceneManager::destroy(GameObject& object) {
    object.scene().destroy(object);
}

}  // namespace platform
