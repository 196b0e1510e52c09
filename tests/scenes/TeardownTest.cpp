// A world that outlives the run it was made in (a benchmark or a tool that ends its scene after
// the application): tearing it down afterwards must not crash, with or without another run going.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/PhysicsWorld.h"
#include "scenes/GameRuntime.h"
#include "support/ScratchDir.h"

using namespace platform;

namespace {
enum class Pieces { Standing, StruckLoose };
enum class After { NoRun, AnotherRun };

struct Case {
    const char* name;
    Pieces pieces;
    After after;
};

// A scene of its own holding copies of the level's buildings, running beside the level.
std::unique_ptr<Scene> copyOfTheLevel(Application& app, Pieces pieces) {
    auto copy = std::make_unique<Scene>("LevelCopy", true);
    for (FracturedBuilding* b : app.activeScene().findObjectsOfType<FracturedBuilding>())
        copy->instantiate(b->gameObject());
    copy->beginRunning();
    if (pieces == Pieces::StruckLoose)
        for (FracturedBuilding* b : copy->findObjectsOfType<FracturedBuilding>()) {
            for (int i = 0; i < b->chunkCount(); ++i)
                if (b->isGround(i)) b->detach(i);  // pending support, and free chunks
        }
    return copy;
}
}  // namespace

TEST(TeardownTest, ALevelWorldEndedAfterItsRunGoesQuietly) {
    for (const Case c : {Case{"standing pieces, no run after", Pieces::Standing, After::NoRun},
                         Case{"struck pieces, no run after", Pieces::StruckLoose, After::NoRun},
                         Case{"standing pieces, another run going", Pieces::Standing, After::AnotherRun},
                         Case{"struck pieces, another run going", Pieces::StruckLoose, After::AnotherRun}}) {
        SCOPED_TRACE(c.name);
        topple::testing::ScratchDir dir;
        topple::RunOptions options;
        options.dataDir = dir.path();
        options.seed = 1;
        options.scene = "MainScene";
        options.stage = 12;
        std::unique_ptr<Scene> world;
        {
            topple::GameRuntime run(options);
            ASSERT_TRUE(run.start());
            run.app().runFrames(3);
            world = copyOfTheLevel(run.app(), c.pieces);
            ASSERT_FALSE(world->findObjectsOfType<Chunk>().empty());
            run.app().runFrames(2);
        }
        topple::testing::ScratchDir nextDir;
        std::optional<topple::GameRuntime> next;
        if (c.after == After::AnotherRun) {
            options.dataDir = nextDir.path();
            next.emplace(options);
            ASSERT_TRUE(next->start());
            next->app().runFrames(2);
        }
        world.reset();
        if (next) {
            // The run going on is untouched: its world still steps and holds its own bodies.
            const auto bodies = next->app().system<PhysicsWorld>()->counts().dynamic +
                                next->app().system<PhysicsWorld>()->counts().kinematic;
            next->app().runFrames(2);
            EXPECT_GT(bodies, 0);
        }
    }
}
