// Physics step cost of the stage with the most pieces: standing (every chunk attached) and while
// all its buildings collapse at once (every chunk dynamic), one iteration per 0.02 s step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/HandleStages.h"
#include "platform/core/Application.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/fracture/BuildingLoader.h"
#include "platform/fracture/FractureSystem.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
using namespace platform;

struct HeaviestStage {
    int index = -1;
    std::vector<std::string> buildings;  // template paths
    int pieces = 0;
};

// All buildings of a stage count here, the fourth of a four-building stage too: they all stand in the world.
HeaviestStage findHeaviestStage() {
    const Application run;  // the catalogue and the templates are a run's; only names and counts leave it
    registerFractureLoaders();
    HeaviestStage best;
    const auto& stages = topple::HandleStages::listStages();
    for (int i = 0; i < topple::HandleStages::stageCount; ++i) {
        HeaviestStage s{i, {}, 0};
        for (int place = 0; place < stages[static_cast<size_t>(i)]->buildingCount(); ++place) {
            const std::string path =
                "Buildings/" + stages[static_cast<size_t>(i)]->building(place)->nameBatiment;
            const GameObject* t = Resources::load(path);
            if (!t) continue;
            s.buildings.push_back(path);
            s.pieces += t->transform().childCount();
        }
        if (s.pieces > best.pieces) best = s;
    }
    return best;
}

const HeaviestStage& heaviest() {
    static const HeaviestStage s = findHeaviestStage();
    return s;
}

// The stage's buildings side by side on a floor, 25 m apart, in a running application.
struct StageWorld {
    // The stage is found first, in a run of its own, before this one starts.
    StageWorld() : stage(heaviest()), physics(app.addSystem(std::make_unique<PhysicsWorld>())) {
        fracture = &app.addSystem(std::make_unique<FractureSystem>());
        registerFractureLoaders();
        Scene& scene = app.activeScene();
        GameObject& floor = scene.createObject("floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>(Vector3(400, 1, 400));
        float x = -37.5f;
        for (const std::string& path : stage.buildings) {
            GameObject& anchor = scene.createObject("anchor");
            anchor.transform().setPosition({x, 0, 0});
            buildings.push_back(scene.instantiate(*Resources::load(path), &anchor.transform())
                                    .getComponent<FracturedBuilding>());
            x += 25;
        }
        app.runFrame();
    }
    void step() {
        physics.fixedStep(Time::fixedDeltaTime);
        fracture->fixedStep(Time::fixedDeltaTime);
    }
    // Lets every chunk go: the ground chunks are freed and the support rule drops the rest.
    void collapseAll() {
        for (FracturedBuilding* b : buildings)
            for (int i = 0; i < b->chunkCount(); ++i)
                if (b->isGround(i)) b->detach(i);
        FracturedBuilding::applyPendingSupport();
    }

    const HeaviestStage& stage;
    Application app;
    PhysicsWorld& physics;
    FractureSystem* fracture = nullptr;
    std::vector<FracturedBuilding*> buildings;
};

// TOPPLE_BENCH_STEP_LOG=file writes one line a step (its number, milliseconds, bodies asleep), to
// see which steps make the tail.
void runSteps(benchmark::State& state, StageWorld& w) {
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(state.max_iterations));
    std::vector<int> asleep;
    const char* logFile = std::getenv("TOPPLE_BENCH_STEP_LOG");
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        w.step();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (logFile) asleep.push_back(w.physics.counts().sleeping);
    }
    if (logFile)
        if (std::FILE* f = std::fopen(logFile, "w")) {
            for (size_t i = 0; i < ms.size(); ++i) std::fprintf(f, "%zu %.3f %d\n", i, ms[i], asleep[i]);
            std::fclose(f);
        }
    const BodyCounts c = w.physics.counts();
    state.counters["stage"] = heaviest().index;
    state.counters["pieces"] = heaviest().pieces;
    state.counters["dynamic"] = c.dynamic;
    state.counters["sleeping"] = c.sleeping;
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["worst_ms"] = ms.back();
}

void BM_HeaviestStageStanding(benchmark::State& state) {
    StageWorld w;
    runSteps(state, w);
}
BENCHMARK(BM_HeaviestStageStanding)->Iterations(250)->Unit(benchmark::kMillisecond);

// Steps 0..N of the collapse: the first 5 s (falling and piling up) and 30 s (the pile going to sleep).
void BM_HeaviestStageCollapse(benchmark::State& state) {
    StageWorld w;
    w.collapseAll();
    runSteps(state, w);
}
BENCHMARK(BM_HeaviestStageCollapse)->Iterations(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaviestStageCollapse)->Iterations(1500)->Unit(benchmark::kMillisecond);

}  // namespace
