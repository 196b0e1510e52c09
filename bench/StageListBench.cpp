// Cost of a frame of the real stage list: 400 cells built from the cell template, laid out,
// hit-tested and listed for drawing every frame, headless, on a save with stars to show.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"
#include "scenes/GameRuntime.h"
#include "support/ScratchDir.h"

namespace {

void stageListFrame(benchmark::State& state) {
    platform::Log::setEcho(false);
    topple::testing::ScratchDir dir;
    topple::RunOptions options;
    options.dataDir = dir.path();
    options.scene = "LevelsScene";
    topple::GameRuntime runtime(options);
    auto& store = platform::ProgressStore::current();
    store.setInt(topple::Constantes::CURRENT_LEVEL, 200);
    for (int i = 0; i < 200; ++i) store.setInt(topple::Constantes::starsLevelKey(i), 1 + i % 3);
    if (!runtime.start()) {
        state.SkipWithError("LevelsScene did not start");
        return;
    }
    runtime.app().runFrames(30);  // built, laid out and scrolled to the frontier
    for (auto _ : state) runtime.app().runFrame();
}
BENCHMARK(stageListFrame)->Unit(benchmark::kMillisecond);

}  // namespace
