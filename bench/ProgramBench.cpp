// The program as a player meets it, one whole process per run: how long it takes from exec to
// its first frame shown (and gone again), in a window and headless, and the peak memory of a
// window run of the heaviest stage. TOPPLE_BENCH_BASE names another build's topple (its assets in
// TOPPLE_BENCH_BASE_ASSETS) to run in turn with this one, alternating, so that both meet the same
// load; its figures carry the prefix "base_". Pin it (taskset -c 2,3) and set LP_NUM_THREADS to
// the cores, as for the window frames.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

extern char** environ;

namespace {
using topple::testing::ScratchDir;

struct Program {
    std::string path, assets, prefix;
};

// This build's topple first, then the one to compare with, if named.
std::vector<Program> programs() {
    std::vector<Program> out{{TOPPLE_BINARY, "", ""}};
    if (const char* base = std::getenv("TOPPLE_BENCH_BASE"); base && *base) {
        const char* assets = std::getenv("TOPPLE_BENCH_BASE_ASSETS");
        out.push_back({base, assets ? assets : "", "base_"});
    }
    return out;
}

struct Ended {
    bool ok = false;
    double ms = 0;
    double cpuMs = 0;  // user and system, every thread: what a busy machine cannot inflate
    double peakMb = 0;
};

// Runs the program to its end with its output dropped: the wall time from before exec to after
// its exit, and its peak resident memory.
Ended runProgram(const Program& program, const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (program.assets.empty() || std::string(*e).rfind("TOPPLE_ASSETS=", 0) != 0) env.emplace_back(*e);
    if (!program.assets.empty()) env.push_back("TOPPLE_ASSETS=" + program.assets);
    std::vector<char*> envp, argv;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.path;
    argv.push_back(path.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    Ended e;
    e.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    e.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    e.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    e.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return e;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void report(benchmark::State& state, const std::string& prefix, std::vector<double> ms,
            const std::vector<double>& cpuMs) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[prefix + "median_ms"] = median(ms);
    state.counters[prefix + "min_ms"] = ms.front();
    state.counters[prefix + "max_ms"] = ms.back();
    state.counters[prefix + "cpu_ms"] = median(cpuMs);
}

// Each iteration starts every program once, in turn, the order alternating; a first run of each,
// not timed, makes the save game a returning player has (and brings the files into memory).
void startUp(benchmark::State& state, const std::vector<std::string>& options, bool window) {
    if (window && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb (scripts/lib/display.sh starts one)");
        return;
    }
    const std::vector<Program> all = programs();
    std::vector<ScratchDir> dirs(all.size());
    const auto argsFor = [&](size_t k) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--data-dir", dirs[k].str(), "--seed", "1", "--frames", "1"});
        return args;
    };
    for (size_t k = 0; k < all.size(); ++k)
        if (!runProgram(all[k], argsFor(k)).ok) {
            state.SkipWithError(("cannot run " + all[k].path).c_str());
            return;
        }
    std::vector<std::vector<double>> ms(all.size()), cpu(all.size());
    long round = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < all.size(); ++i) {
            const size_t k = round % 2 == 0 ? i : all.size() - 1 - i;
            const Ended e = runProgram(all[k], argsFor(k));
            if (!e.ok) {
                state.SkipWithError(("a run of " + all[k].path + " failed").c_str());
                return;
            }
            ms[k].push_back(e.ms);
            cpu[k].push_back(e.cpuMs);
        }
        ++round;
    }
    for (size_t k = 0; k < all.size(); ++k) report(state, all[k].prefix, ms[k], cpu[k]);
}

// To the home screen's first frame in a window, shown, and the process gone.
void BM_ColdStartWindow(benchmark::State& state) {
    startUp(state, {"--scene", "HomeSene"}, true);
}
BENCHMARK(BM_ColdStartWindow)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ColdStartHeadless(benchmark::State& state) {
    startUp(state, {"--headless", "--scene", "HomeSene"}, false);
}
BENCHMARK(BM_ColdStartHeadless)->Iterations(10)->Unit(benchmark::kMillisecond);

// The heaviest stage (index 332) played in a window for 15 s, its four buildings shot down one
// after the other; the most memory the process held at once.
void BM_PeakMemoryHeaviestStage(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb (scripts/lib/display.sh starts one)");
        return;
    }
    const std::vector<Program> all = programs();
    std::vector<std::vector<double>> mb(all.size());
    long round = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < all.size(); ++i) {
            const size_t k = round % 2 == 0 ? i : all.size() - 1 - i;
            ScratchDir dir;
            const Ended e = runProgram(all[k], {"--stage", "332", "--seed", "1", "--data-dir", dir.str(),
                                                "--size", "600x1000", "--seconds", "15", "--input",
                                                std::string(TOPPLE_SOURCE_DIR) +
                                                    "/scripts/screenshot-inputs/collapse-stage332.jsonl"});
            if (!e.ok) {
                state.SkipWithError(("a run of " + all[k].path + " failed").c_str());
                return;
            }
            mb[k].push_back(e.peakMb);
        }
        ++round;
    }
    for (size_t k = 0; k < all.size(); ++k) {
        state.counters[all[k].prefix + "peak_mb"] = median(mb[k]);
        state.counters[all[k].prefix + "worst_peak_mb"] = *std::max_element(mb[k].begin(), mb[k].end());
    }
}
BENCHMARK(BM_PeakMemoryHeaviestStage)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
