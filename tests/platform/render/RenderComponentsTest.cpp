// Render components without a window: particles simulate the same way every run, shapes and
// screenshots are harmless no-ops.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Gui.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

using namespace platform;

namespace {
// Runs a whole application and copies the positions out, since the particles go with app on
// return. Each call starts afresh, so for equal frame counts the seed is the only difference
// between runs.
std::vector<Vector3> burstPositions(std::uint64_t seed, int frames) {
    Application app({.seed = seed});
    app.addSystem(std::make_unique<NullRenderer>());
    SceneManager::registerScene("Particles", [](Scene& s) {
        GameObject& o = s.createObject("fx");
        o.transform().setPosition({1, 5, 2});
        auto& p = o.addComponent<ParticleSystem>();
        p.count = 50;
        p.lifetime = 2.0f;
        // Nothing here calls play(), so this flag is what starts the burst.
        p.playOnAwake = true;
    });
    app.start("Particles");
    app.runFrames(frames);
    std::vector<Vector3> out;
    for (const auto& p : SceneManager::find("fx")->getComponent<ParticleSystem>()->particles())
        out.push_back(p.position);
    return out;
}
}  // namespace

TEST(ParticleSystem, ABurstFallsUnderGravityAndRepeatsExactlyFromTheSameSeed) {
    const auto a = burstPositions(7, 30);
    const auto b = burstPositions(7, 30);
    const auto c = burstPositions(8, 30);
    // Lifetimes of 2 s scatter by at most a quarter, so none ends before 1.5 s and all 50 must
    // still be there.
    ASSERT_EQ(a.size(), 50u);
    // Compared exactly, with no tolerance: a single differing bit in the simulation's result
    // counts as a failure.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Half a second in, gravity has pulled the cloud's middle below where it started.
    Vector3 mean(0.0f);
    for (const Vector3& p : a) mean += p;
    mean /= static_cast<float>(a.size());
    // Free fall over 0.5 s is 0.5 x 9.81 x 0.25 = 1.23; only half of that is asked for, so the
    // mean must be below about 4.39.
    EXPECT_LT(mean.y, 5.0f - 0.5f * 9.81f * 0.25f * 0.5f);
    EXPECT_NEAR(mean.x, 1.0f, 0.5f);
}

TEST(ParticleSystem, ParticlesDieAfterTheirLifetimeOfGameTime) {
    Application app;
    GameObject& o = app.activeScene().createObject("fx");
    auto& p = o.addComponent<ParticleSystem>();
    p.count = 20;
    p.lifetime = 0.4f;
    p.play();
    p.play();  // a second burst adds to the first
    EXPECT_EQ(p.particles().size(), 40u);
    // No frames run, so simulate() alone moves time on. Lifetimes lie between 0.3 and 0.5 s: at
    // 0.29 none has ended, at 0.51 all have.
    p.simulate(0.29f);
    EXPECT_EQ(p.particles().size(), 40u);  // lifetimes scatter by a quarter at most
    p.simulate(0.22f);
    EXPECT_FALSE(p.isAlive());
}

TEST(MeshRenderer, CopiesOfATemplateShareTheirHullSoTheyDrawInOneBatch) {
    Application app;
    GameObject& piece = app.activeScene().createObject("piece");
    auto& mesh = piece.addComponent<MeshRenderer>();
    mesh.setConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    mesh.material.colour = {0.5f, 0.4f, 0.3f, 1};
    GameObject& copy = app.activeScene().instantiate(piece);
    const auto* copied = copy.getComponent<MeshRenderer>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->shape(), MeshShape::ConvexHull);
    // Compares the pointers, not the points: an equal but separate hull would fail.
    EXPECT_EQ(copied->hullPoints().get(), mesh.hullPoints().get());
    EXPECT_EQ(copied->material.colour, mesh.material.colour);
    mesh.setSphere(0.25f);
    // The scale is the full extent: radius 0.25 gives 0.5 on each axis, and the cylinder's radius
    // 0.5 and height 3 give (1, 3, 1).
    EXPECT_EQ(mesh.meshScale(), Vector3(0.5f));
    mesh.setCylinder(0.5f, 3);
    EXPECT_EQ(mesh.meshScale(), Vector3(1, 3, 1));
}

TEST(LineRenderer, LocalPositionsFollowTheObject) {
    Application app;
    GameObject& o = app.activeScene().createObject("line");
    o.transform().setPosition({0, 2, 0});
    auto& line = o.addComponent<LineRenderer>();
    line.setPositions({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(line.worldPositions()[1], Vector3(1, 0, 0));
    line.useWorldSpace = false;
    // The same stored point now has the object's position added: (1, 0, 0) + (0, 2, 0).
    EXPECT_EQ(line.worldPositions()[1], Vector3(1, 2, 0));
}

TEST(HeadlessRenderer, ImmediateShapesAreNoOpsAndAScreenshotSaysWhyItIsMissing) {
    Application app;
    auto& renderer = app.addSystem(std::make_unique<NullRenderer>());
    EXPECT_FALSE(Gui::active());
    Gui::fillRect({0, 0}, {10, 10}, {1, 0, 0, 1});
    Gui::text({0, 0}, "score", 20, {1, 1, 1, 1});
    // Measuring text must still give a width while no Gui is active.
    EXPECT_GT(Gui::textSize("score", 20).x, 0);
    app.runFrames(2);
    // Emptied here so that an error from the earlier frames cannot satisfy the log check below.
    Log::clear();
    const auto file = std::filesystem::temp_directory_path() / "topple-headless-shot.png";
    EXPECT_FALSE(renderer.screenshot(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(Log::contains("no frame was drawn", LogLevel::Error));
}
