// Cost of the real stage list, headless, on a save with stars to show: opening it from the home
// screen (400 cells built from the cell template, then its first frame laid out, hit-tested and
// listed for drawing), and a frame of it once open.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Renderer.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"
#include "scenes/GameRuntime.h"
#include "support/ScratchDir.h"

namespace {

// A run in `scene` on a save with 200 stages open and their stars; null, with the benchmark
// marked skipped, when it fails.
std::unique_ptr<topple::GameRuntime> startIn(benchmark::State& state, const topple::testing::ScratchDir& dir,
                                             const char* scene) {
    platform::Log::setEcho(false);
    topple::RunOptions options;
    options.dataDir = dir.path();
    options.scene = scene;
    auto runtime = std::make_unique<topple::GameRuntime>(options);
    auto& store = platform::ProgressStore::current();
    store.setInt(topple::Constantes::CURRENT_LEVEL, 200);
    for (int i = 0; i < 200; ++i) store.setInt(topple::Constantes::starsLevelKey(i), 1 + i % 3);
    if (!runtime->start()) {
        state.SkipWithError("the scene did not start");
        return nullptr;
    }
    runtime->app().addSystem(std::make_unique<platform::NullRenderer>());  // as a headless run
    return runtime;
}

void stageListFrame(benchmark::State& state) {
    topple::testing::ScratchDir dir;
    auto runtime = startIn(state, dir, "LevelsScene");
    if (!runtime) return;
    runtime->app().runFrames(30);  // built, laid out and scrolled to the frontier
    for (auto _ : state) runtime->app().runFrame();
}
BENCHMARK(stageListFrame)->Unit(benchmark::kMillisecond);

// From the home screen's request to the list's first frame: the frame that loads the scene (the
// home screen unloaded, the list's objects made) and the first frame of the list (its 400 cells
// copied from the template, laid out and listed for drawing). The way back home is not timed.
void BM_StageListBuild(benchmark::State& state) {
    topple::testing::ScratchDir dir;
    auto runtime = startIn(state, dir, "HomeSene");
    if (!runtime) return;
    platform::Application& app = runtime->app();
    app.runFrames(3);
    std::vector<double> ms;
    for (auto _ : state) {
        platform::SceneManager::loadScene("LevelsScene");
        const auto start = std::chrono::steady_clock::now();
        app.runFrame();
        app.runFrame();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        platform::SceneManager::loadScene("HomeSene");
        app.runFrames(2);
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_StageListBuild)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
