// What the frame benchmarks share: timing a frame, the counters of frame times, and the window
// they draw in.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/core/Application.h"
#include "platform/window/WindowRunner.h"

namespace topple::bench {

// Runs one frame and adds its time in milliseconds to ms.
template <class Frame>
void timedFrame(Frame&& frame, std::vector<double>& ms) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

// Median, 95th percentile and worst of the frame times, in milliseconds, and how many frames took
// over 50 ms (a visible stall).
inline void reportFrameTimes(benchmark::State& state, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["frames"] = static_cast<double>(ms.size());
    state.counters["over_50ms"] =
        static_cast<double>(ms.end() - std::upper_bound(ms.begin(), ms.end(), 50.0));
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["max_ms"] = ms.back();
}

// Opens a window without vsync, so a frame costs what it costs: the default 600 x 1000, or full
// screen; TOPPLE_BENCH_SAMPLES sets the multisampling. False, with the benchmark marked skipped,
// when there is no display.
inline bool openBenchWindow(benchmark::State& state, platform::Application& app,
                            platform::WindowRunner& window, bool fullscreen = false) {
    platform::WindowConfig config;
    config.vsync = false;
    config.fullscreen = fullscreen;
    if (const char* samples = std::getenv("TOPPLE_BENCH_SAMPLES")) config.samples = std::atoi(samples);
    // As in the game's window; TOPPLE_BENCH_DYNAMIC=0 keeps the 3D pass at the window's resolution.
    const char* dynamic = std::getenv("TOPPLE_BENCH_DYNAMIC");
    config.dynamicResolution = !dynamic || std::atoi(dynamic) != 0;
    if (window.open(app, config)) return true;
    state.SkipWithError("no display: run under Xvfb (scripts/test starts one)");
    return false;
}

}  // namespace topple::bench
