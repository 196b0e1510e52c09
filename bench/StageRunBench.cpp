// A whole headless level play: game seconds simulated per real second, for a light stage and
// for the heaviest one while the bot knocks it down.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bot/StageBot.h"
#include "platform/core/Log.h"
#include "support/ScratchDir.h"

namespace {
void BM_HeadlessStagePlay(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    platform::Log::setEcho(false);
    double gameSeconds = 0, realSeconds = 0;
    for (auto _ : state) {
        const topple::testing::ScratchDir dir;  // a fresh save for each play
        const auto start = std::chrono::steady_clock::now();
        const topple::BotResult result = topple::playStage(stage, 1, dir.path());
        realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += result.gameSeconds;
        platform::Log::clear();
    }
    state.counters["game_s_per_real_s"] = gameSeconds / realSeconds;
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
}
}  // namespace

// Stage 0: one cottage. Stage 332: the most pieces of any stage (675).
BENCHMARK(BM_HeadlessStagePlay)->Arg(0)->Arg(332)->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {
// Every 25th stage and the last, played by the bot one after another in this process: the
// game seconds a headless run gets through per real second over a spread of the catalogue.
void BM_HeadlessStageSpread(benchmark::State& state) {
    platform::Log::setEcho(false);
    double gameSeconds = 0, realSeconds = 0;
    int won = 0, played = 0;
    for (auto _ : state) {
        for (int stage = 0; stage < 400; stage = stage == 375 ? 399 : stage + 25) {
            const topple::testing::ScratchDir dir;
            const auto start = std::chrono::steady_clock::now();
            const topple::BotResult result = topple::playStage(stage, 1, dir.path());
            realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            gameSeconds += result.gameSeconds;
            won += result.won ? 1 : 0;
            ++played;
            platform::Log::clear();
            if (stage == 399) break;
        }
    }
    state.counters["game_s_per_real_s"] = gameSeconds / realSeconds;
    state.counters["stages"] = played;
    state.counters["won"] = won;
}
}  // namespace
BENCHMARK(BM_HeadlessStageSpread)->Unit(benchmark::kMillisecond)->Iterations(1);
