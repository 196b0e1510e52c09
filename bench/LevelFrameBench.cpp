// Frame time of the real level scene on its heaviest stage (index 332: four buildings, 675
// pieces) while every piece comes loose and falls, at 600x1000: drawn in a window under Xvfb
// (with dynamic resolution, as the game's window; TOPPLE_BENCH_DYNAMIC=0 turns it off), and the
// same run headless. Reports median, p95 and frames over 50 ms over the collapse.
// TOPPLE_BENCH_SHOT=file.png also writes the window's last frame; TOPPLE_BENCH_SHADOWS=0 draws
// without the shadow map, to see what it costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "FrameTimes.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "support/ScratchDir.h"

using namespace platform;
using topple::bench::reportFrameTimes;
using topple::testing::ScratchDir;

namespace {
constexpr int heaviestStage = 332;
constexpr int standingFrames = 30;
constexpr int collapseFrames = 330;  // 5.5 s of falling, settling and particles

// The level scene on the heaviest stage; null, with the benchmark marked skipped, when it fails.
std::unique_ptr<topple::GameRuntime> startStage(benchmark::State& state, const std::filesystem::path& dir) {
    topple::RunOptions options;
    options.dataDir = dir;
    options.seed = 1;
    options.scene = "MainScene";
    options.stage = heaviestStage;
    auto runtime = std::make_unique<topple::GameRuntime>(options);
    if (runtime->start()) return runtime;
    state.SkipWithError("MainScene did not start");
    return nullptr;
}

// Every building struck at its foot with a blast that reaches all of it: every piece comes loose.
int loosenEverything(Application& app) {
    std::map<FracturedBuilding*, Chunk*> one;
    for (Chunk* c : app.activeScene().findObjectsOfType<Chunk>())
        if (c->building() && c->isAttached()) one.emplace(c->building(), c);
    for (auto& [building, chunk] : one) {
        const Vector3 foot = building->gameObject().transform().position() + Vector3(0, 1, -2);
        Fracture::chunkImpact(*chunk, foot, 40.0f, 200.0f, true);
    }
    return static_cast<int>(one.size());
}

// One run of the stage per iteration; the counters describe the collapse frames of every run.
template <class Frame>
bool runStage(benchmark::State& state, Application& app, Frame&& frame, std::vector<double>& ms) {
    for (int i = 0; i < standingFrames; ++i) frame();
    const int struck = loosenEverything(app);
    state.counters["buildings"] = struck;
    state.counters["pieces"] = static_cast<double>(app.activeScene().findObjectsOfType<Chunk>().size());
    for (int i = 0; i < collapseFrames; ++i) topple::bench::timedFrame(frame, ms);
    return struck > 0;
}

void BM_LevelFrameHeadless(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        ScratchDir dir;
        auto runtime = startStage(state, dir.path());
        if (!runtime) return;
        Application& app = runtime->app();
        app.addSystem(std::make_unique<NullRenderer>());  // as a headless run of the game
        if (!runStage(
                state, app, [&] { app.runFrame(); }, ms))
            state.SkipWithError("no building to strike");
    }
    reportFrameTimes(state, ms);
}
BENCHMARK(BM_LevelFrameHeadless)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LevelFrameWindow(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        ScratchDir dir;
        auto runtime = startStage(state, dir.path());
        if (!runtime) return;
        Application& app = runtime->app();
        if (const char* shadows = std::getenv("TOPPLE_BENCH_SHADOWS"))
            RenderSettings::current().shadows = std::atoi(shadows) != 0;
        WindowRunner window;
        if (!topple::bench::openBenchWindow(state, app, window)) return;
        if (!runStage(
                state, app, [&] { window.frame(app, true); }, ms))
            state.SkipWithError("no building to strike");
        if (const char* shot = std::getenv("TOPPLE_BENCH_SHOT")) window.screenshot(shot);
        state.counters["draw_calls"] = window.renderer()->stats().drawCalls;
    }
    reportFrameTimes(state, ms);
}
BENCHMARK(BM_LevelFrameWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

// A minute of heavy window frames: the stage is played again and again in one window, as the
// game does (the level scene loaded anew, dynamic resolution carrying on from the play before),
// each time collapsing whole, until the collapse frames add up to 60 s. Pin it (taskset -c 0,1)
// to see a slow machine; on a shared one, compare builds on the same pair of cores, alternating.
// TOPPLE_BENCH_FRAME_LOG=file writes a line per timed frame: the play, the renderer's frame, its
// milliseconds, then what the GL thread did with the frame before it (drawn while this one ran,
// so this one waited for it): its draw milliseconds, scale, backdrop redraws and whether its
// scale changed.
void playForAMinute(benchmark::State& state, bool fullscreen) {
    std::vector<double> ms;
    float lowest = 1;
    const char* logFile = std::getenv("TOPPLE_BENCH_FRAME_LOG");
    std::FILE* log = logFile ? std::fopen(logFile, "w") : nullptr;
    for (auto _ : state) {
        ScratchDir dir;
        auto runtime = startStage(state, dir.path());
        if (!runtime) return;
        Application& app = runtime->app();
        WindowRunner window;
        if (!topple::bench::openBenchWindow(state, app, window, fullscreen)) return;
        state.counters["width"] = window.width();
        state.counters["height"] = window.height();
        std::map<long, GLRenderer::Stats> drawn;  // written on the GL thread, read after present()
        if (log) window.renderer()->setDrawObserver([&](const GLRenderer::Stats& s) { drawn[s.frame] = s; });
        long given = 0;  // frames handed to the renderer, as it numbers them
        const auto frame = [&] {
            window.frame(app, true);
            ++given;
            lowest = std::min(lowest, window.renderer()->resolutionScale());
        };
        double total = 0;
        for (int play = 0; total < 60'000; ++play) {
            if (play > 0) {
                SceneManager::loadScene("MainScene");  // as the level's restart does
                frame();
            }
            const long first = given + standingFrames + 1;
            const size_t before = ms.size();
            if (!runStage(state, app, frame, ms)) {
                state.SkipWithError("no building to strike");
                return;
            }
            for (size_t i = before; i < ms.size(); ++i) total += ms[i];
            if (log) {
                window.renderer()->present();
                for (size_t i = before; i < ms.size(); ++i) {
                    const long f = first + static_cast<long>(i - before);
                    const GLRenderer::Stats& d = drawn[f - 1];
                    std::fprintf(log, "%d %ld %.2f %.2f %.2f %d %d\n", play, f, ms[i], d.renderMs,
                                 d.resolutionScale, d.backdropDraws, d.scaleChanged);
                }
                drawn.clear();
            }
        }
        if (log) window.renderer()->setDrawObserver(nullptr);
    }
    if (log) std::fclose(log);
    state.counters["lowest_scale"] = lowest;
    reportFrameTimes(state, ms);
}

void BM_LevelFrameWindowMinute(benchmark::State& state) {
    playForAMinute(state, false);
}
BENCHMARK(BM_LevelFrameWindowMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same minute in full screen, on a display of 1920 x 1080 (3.5 times the pixels of the
// portrait window): bench/side-by-side.sh starts an Xvfb of that size.
void BM_LevelFrameWindowFullHD(benchmark::State& state) {
    playForAMinute(state, true);
}
BENCHMARK(BM_LevelFrameWindowFullHD)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
