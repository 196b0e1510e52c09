// The ball's contacts in the real level scene, and the cube that breaks into small cubes.
#include <gtest/gtest.h>

#include "destruction/CubeIntoPieces.h"
#include "destruction/ImpactRelay.h"
#include "destruction/checkTrigger.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::Vector3;
using topple::test::LevelRun;

namespace {
platform::GameObject* newestBall() {
    platform::GameObject* ball = nullptr;
    for (const auto& o : platform::SceneManager::activeScene().objects())
        if (o->compareTag("ballhit") && o->activeSelf()) ball = o.get();
    return ball;
}

bool burst(const platform::GameObject& ball) {
    return ball.getComponent<platform::Rigidbody>()->isKinematic();
}

// Runs frames until the impact relay raises its flag, for at most two seconds.
bool relayFires(LevelRun& run) {
    for (int frame = 0; frame < 120; ++frame) {
        run.app().runFrame();
        if (manager::instance->session->shotFlag()) return true;
    }
    return false;
}

std::vector<std::string> clips(LevelRun& run) {
    std::vector<std::string> names;
    for (const auto& play : run.app().system<platform::AudioSystem>()->played()) names.push_back(play.clip);
    return names;
}
}  // namespace

TEST(BallImpactTest, ABallThatStrikesABuildingRecordsThePointRaisesTheFlagAndBursts) {
    LevelRun run(0);
    const auto& building = run.level().placedBuildings().at(0);
    const Vector3 middle = building.copy->transform().position() + Vector3(0, 6, -3);
    run.pointAt(middle);
    run.release();
    platform::GameObject* ball = newestBall();
    ASSERT_NE(ball, nullptr);
    double raisedAt = -1;
    for (int frame = 0; frame < 200 && raisedAt < 0; ++frame) {
        run.app().runFrame();
        if (manager::instance->session->shotFlag()) raisedAt = platform::Time::timeAsDouble();
    }
    ASSERT_GE(raisedAt, 0) << "the ball never touched a piece";
    EXPECT_TRUE(burst(*ball));
    EXPECT_FALSE(ball->getComponent<platform::MeshRenderer>()->enabled());
    EXPECT_FALSE(ball->getComponent<platform::SphereCollider>()->enabled());
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(
            ball->transform().child(k)->gameObject().getComponent<platform::ParticleSystem>()->isAlive())
            << k;
    const Vector3 pos = checkTrigger::instance->pos;
    EXPECT_NEAR(pos.x, middle.x, 12.0f);  // near the building, not at the cannon
    EXPECT_GT(pos.x, -20.0f);
    const auto names = clips(run);
    EXPECT_NE(std::find(names.begin(), names.end(), "buildinghit"), names.end());
    // Down again 0.1 s of game time later, with the box collider off.
    while (platform::Time::timeAsDouble() < raisedAt + 0.09) run.app().runFrame();
    EXPECT_TRUE(manager::instance->session->shotFlag());
    run.runGameSeconds(0.05);
    EXPECT_FALSE(manager::instance->session->shotFlag());
    EXPECT_FALSE(ball->getComponent<platform::BoxCollider>()->enabled());
}

TEST(BallImpactTest, ABallThatMeetsTheGroundBurstsWithoutTheShotFlag) {
    LevelRun run(0);
    run.pointAt({-10, 0, -127.9f});
    run.release();
    platform::GameObject* ball = newestBall();
    ASSERT_NE(ball, nullptr);
    bool flag = false;
    for (int frame = 0; frame < 200 && !burst(*ball); ++frame) {
        run.app().runFrame();
        flag = flag || manager::instance->session->shotFlag();
    }
    EXPECT_TRUE(burst(*ball));
    run.runGameSeconds(0.3);
    EXPECT_FALSE(flag || manager::instance->session->shotFlag());
    const auto names = clips(run);
    EXPECT_EQ(std::find(names.begin(), names.end(), "buildinghit"), names.end());
}

// Stage 314 starts with a water tower on four slim legs; a low shot at the far building passes
// beside a leg, close enough for the ball to touch it but with its line of flight missing it.
TEST(BallImpactTest, ABallThatOnlyGrazesASlimPieceStillBreaksItsBuilding) {
    LevelRun run(314);
    const auto& tower = run.level().placedBuildings().at(0);
    const auto& far = run.level().placedBuildings().at(2);
    run.pointAt(far.copy->transform().position() + Vector3(-3.4f, 1.8f, 0));
    run.release();
    ASSERT_TRUE(relayFires(run)) << "the ball touched no piece";
    EXPECT_NEAR(checkTrigger::instance->pos.x, tower.copy->transform().position().x, 4.0f)
        << "not at the tower";
    run.runGameSeconds(0.3);
    const auto* building = tower.copy->getComponent<platform::FracturedBuilding>();
    ASSERT_NE(building, nullptr);
    // The leg it touched breaks; whether the tank follows is the load rule's matter, which the
    // difficulty curve loosens late.
    EXPECT_LT(building->attachedCount(), tower.pieces) << "the relay's blast missed the tower";
}

// Stage 367 puts a bridge in the first place of four, its abutment a step from the muzzle: the
// ball touches it at once and bursts with its centre inside the abutment.
TEST(BallImpactTest, ABallThatBurstsInsideAPieceAtTheMuzzleStillBreaksItsBuilding) {
    LevelRun run(367);
    const auto& bridge = run.level().placedBuildings().at(0);
    run.pointAt({44.4f, 1.6f, -130.3f});  // low at the far end, past the bridge
    run.release();
    run.runGameSeconds(0.5);
    const auto* building = bridge.copy->getComponent<platform::FracturedBuilding>();
    ASSERT_NE(building, nullptr);
    EXPECT_LT(building->attachedCount(), bridge.pieces) << "the relay's blast missed the bridge";
}

// A counted piece can come to rest right in front of the cannon; every ball would burst on it
// without the shot flag and the stage could no longer be played.
TEST(BallImpactTest, ABallFliesThroughRubbleTheGroundHasCounted) {
    LevelRun run(314);
    platform::GameObject& rubble = platform::SceneManager::createObject("fallen wall");
    rubble.setTag("Bullet");
    rubble.transform().setPosition({-19, 3.05f, -127.9f});
    rubble.addComponent<platform::BoxCollider>(Vector3(2, 6, 6));
    rubble.addComponent<platform::Rigidbody>().setMass(500.0f);
    run.runGameSeconds(0.5);
    ASSERT_EQ(rubble.tag(), "floor") << "the ground did not record it";
    EXPECT_EQ(rubble.layer(), completionCollision::rubbleLayer);
    const auto& tower = run.level().placedBuildings().at(0);
    run.pointAt(tower.copy->transform().position() + Vector3(0, 10, 0));  // the line runs through the wall
    run.release();
    ASSERT_TRUE(relayFires(run)) << "the ball burst on the rubble";
    EXPECT_GT(checkTrigger::instance->pos.x, -16.0f);
    EXPECT_NEAR(rubble.transform().position().x, -19.0f, 0.1f);  // untouched by the ball
}

TEST(BallImpactTest, CubeIntoPiecesMakesAGridOfSmallCubesAroundItsPosition) {
    platform::Application app;
    platform::SceneManager::registerScene("CubeTest", [](platform::Scene& scene) {
        platform::GameObject& cube = scene.createObject("Cube");
        cube.transform().setPosition({0, 1, 10});
        cube.addComponent<platform::MeshRenderer>().material.colour = {0.8f, 0.2f, 0.2f, 1};
        cube.addComponent<platform::BoxCollider>(Vector3(1.0f)).setTrigger(true);
        cube.addComponent<CubeIntoPieces>();
    });
    app.addSystem(std::make_unique<platform::PhysicsWorld>());
    ASSERT_TRUE(app.start("CubeTest"));
    app.runFrame();
    auto* cube = platform::SceneManager::find("Cube");
    ASSERT_NE(cube, nullptr);
    cube->getComponent<CubeIntoPieces>()->explode();
    EXPECT_FALSE(cube->activeSelf());
    EXPECT_EQ(cube->transform().position(), Vector3(0, 1, 9));
    std::vector<platform::GameObject*> pieces;
    for (const auto& o : platform::SceneManager::activeScene().objects())
        if (o->name() == "piece") pieces.push_back(o.get());
    ASSERT_EQ(pieces.size(), 125u);
    EXPECT_EQ(pieces.front()->transform().position(), Vector3(-0.5f, 0.5f, 8.5f));
    const platform::GameObject& last = *pieces.back();  // grid cell (4, 4, 4)
    const float s = last.transform().localScale().y;
    EXPECT_GE(s, 0.22f);
    EXPECT_LE(s, 0.51f);
    const Vector3 expected = Vector3(-0.5f, 0.5f, 8.5f) + Vector3(4 * s);
    EXPECT_NEAR(glm::length(last.transform().position() - expected), 0, 1e-4f);
    for (const auto* p : pieces) EXPECT_EQ(p->tag(), "Untagged");
}
