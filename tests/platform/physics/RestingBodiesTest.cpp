// Loose bodies at rest are frozen out of the solver, and come back as the bodies they are when
// something strikes them, when what they rest on goes, or when game code pushes them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PhysicsFixture.h"

namespace {
using namespace physics_test;

constexpr int second = 50;  // steps

TEST(RestingBodiesTest, ARestingBodyIsFrozenAndAHeavyBallStillDrivesThroughIt) {
    PhysicsScene s;
    s.floor();
    GameObject& rubble = s.box("rubble", {0, 0.5f, 0});
    s.steps(second);
    ASSERT_TRUE(rubble.getComponent<Rigidbody>()->isSleeping());

    GameObject& ball = s.sphere("ball", {-3, 0.5f, 0}, 0.5f, 50);
    ball.getComponent<Rigidbody>()->setVelocity({10, 0, 0});
    s.steps(second / 2);
    // Held in place through the blow, the piece would have thrown the ball back.
    EXPECT_GT(ball.getComponent<Rigidbody>()->velocity().x, 5.0f);
    EXPECT_GT(rubble.transform().position().x, 2.0f);
}

TEST(RestingBodiesTest, AFrozenBodyFallsWhenWhatItRestsOnGoes) {
    PhysicsScene s;
    s.floor();
    GameObject& bottom = s.box("bottom", {0, 0.5f, 0});
    GameObject& top = s.box("top", {0, 1.5f, 0});
    s.steps(2 * second);
    ASSERT_TRUE(top.getComponent<Rigidbody>()->isSleeping());
    ASSERT_NEAR(top.transform().position().y, 1.5f, 0.05f);

    bottom.setActive(false);
    s.steps(second);
    EXPECT_NEAR(top.transform().position().y, 0.5f, 0.05f);
}

TEST(RestingBodiesTest, TurnedOffNothingStaysFrozenAndAPieceFallsWhenItsSupportGoes) {
    PhysicsScene s;
    s.floor();
    GameObject& top = s.box("top", {0, 1.5f, 0});
    GameObject& bottom = s.box("bottom", {0, 0.5f, 0});
    s.steps(2 * second);
    ASSERT_TRUE(top.getComponent<Rigidbody>()->isSleeping());

    s.world.setFreezesRestingBodies(false);
    // Thawed, the top piece is a body again: what it rests on going, it falls.
    bottom.setActive(false);
    s.steps(second);
    EXPECT_NEAR(top.transform().position().y, 0.5f, 0.05f);
}

// Rubble at rest in a fixed trigger is not looked at again each step, but only while neither side
// moves: a volume that game code moves onto the rubble hears it at once. The slanted plate's
// bounds hold the piece before and after the move, so Bullet keeps the pair and only the move
// can tell that they now overlap.
TEST(RestingBodiesTest, ATriggerMovedOntoFrozenRubbleHearsIt) {
    PhysicsScene s;
    s.floor();
    GameObject& plate = s.staticBox("plate", {0, 3, 0}, {6, 0.2f, 4}, /*trigger=*/true);
    plate.transform().setRotation(glm::angleAxis(glm::radians(45.0f), Vector3(0, 0, 1)));
    Recorder& heard = s.record(plate);
    GameObject& piece = s.box("piece", {1.5f, 0.5f, 0});
    s.steps(2 * second);
    ASSERT_TRUE(piece.getComponent<Rigidbody>()->isSleeping());
    ASSERT_TRUE(heard.triggerStays.empty());

    plate.transform().setPosition({0, -0.5f, 0});
    s.steps(2);
    EXPECT_FALSE(heard.triggerStays.empty());
}

TEST(RestingBodiesTest, GameCodeMovesAFrozenBody) {
    const std::pair<std::string, std::function<void(Rigidbody&)>> pushes[] = {
        {"impulse",
         [](Rigidbody& rb) {
             rb.addForce({0, 0, 5}, ForceMode::Impulse);
         }},
        {"velocity change",
         [](Rigidbody& rb) {
             rb.addForce({0, 0, 5}, ForceMode::VelocityChange);
         }},
        {"force",
         [](Rigidbody& rb) {
             rb.addForce({0, 0, 250}, ForceMode::Force);
         }},
        {"explosion",
         [](Rigidbody& rb) {
             rb.addExplosionForce(5, {0, 0.5f, -1}, 3, 0, ForceMode::Impulse);
         }},
        {"velocity",
         [](Rigidbody& rb) {
             rb.setVelocity({0, 0, 5});
         }},
        {"teleport",
         [](Rigidbody& rb) {
             rb.transform().setPosition({0, 3, 2});
         }},
    };
    for (const auto& [what, push] : pushes) {
        SCOPED_TRACE(what);
        PhysicsScene s;
        s.floor();
        GameObject& piece = s.box("piece", {0, 0.5f, 0});
        s.steps(second);
        Rigidbody& rb = *piece.getComponent<Rigidbody>();
        ASSERT_TRUE(rb.isSleeping());
        push(rb);
        s.steps(second / 2);
        EXPECT_GT(piece.transform().position().z, 0.5f);
        EXPECT_LT(piece.transform().position().y, 2.0f);  // not held where it was put
    }
}

}  // namespace
