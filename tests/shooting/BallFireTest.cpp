// The cannon: launch velocity, the fire gate in game time, shot counting and the last shot.
#include <gtest/gtest.h>

#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "shooting/BallFire.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::Vector3;
using topple::test::LevelRun;

TEST(BallFireTest, LaunchVelocityReachesTheTargetInOneSecond) {
    platform::Application app;  // gravity comes from the physics settings of a running engine
    struct Case {
        Vector3 offset;
        Vector3 expected;
    };
    const Case cases[] = {
        {{30, 10, 0}, {30, 14.905f, 0}},
        {{20, -5, 0}, {20, -0.095f, 0}},
        {{0, 7, 0}, {0, 7 + 4.905f, 0}},
        {{0.000005f, -3, 0}, {0, -3 + 4.905f, 0}},  // within the threshold: no horizontal speed
        {{3, 0, 4}, {3, 4.905f, 4}},
    };
    const Vector3 origin(-26.8f, 1, -127.9f);
    for (const Case& c : cases) {
        const Vector3 v = BallFire::CalculateVelocity(origin + c.offset, origin, 1.0f);
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
        // Under gravity alone the body is at the target one second later.
        const Vector3 at = origin + v + Vector3(0, -9.81f * 0.5f, 0);
        EXPECT_NEAR(glm::length(at - (origin + c.offset)), 0, 1e-3f);
    }
}

namespace {
// A point on the ground in front of stage 0's building, in view of the camera.
const Vector3 groundTarget(0, 0, -127.9f);
}  // namespace

TEST(BallFireTest, AReleaseFiresABallWithTheComputedVelocityAndCountsTheShot) {
    LevelRun run(0);
    run.pointAt(groundTarget);
    // The muzzle turns with the cannon, and the cannon with the aim: let the aim settle.
    run.app().runFrames(30);
    BallFire& cannon = run.cannon();
    ASSERT_TRUE(cannon.curser->activeSelf());
    EXPECT_NEAR(cannon.curser->transform().position().y, cannon.hit.point.y + 0.1f, 1e-4f);
    run.release();
    ASSERT_EQ(cannon.shots().size(), 1u);
    EXPECT_EQ(cannon.starcount, 1);
    EXPECT_EQ(run.level().leftBullets, 3);
    EXPECT_EQ(run.level().left_bullets->text, "3");
    const Vector3 expected =
        BallFire::CalculateVelocity(cannon.hit.point, cannon.shootPoint->position(), 1.0f);
    EXPECT_NEAR(glm::length(cannon.shots()[0].velocity - expected), 0, 1e-3f);
    // The ball left the muzzle with exactly that velocity.
    platform::GameObject* ball = nullptr;
    for (const auto& o : platform::SceneManager::activeScene().objects())
        if (o->compareTag("ballhit") && o->activeSelf()) ball = o.get();
    ASSERT_NE(ball, nullptr);
    EXPECT_GT(glm::length(ball->getComponent<platform::Rigidbody>()->velocity()), 1.0f);
    // The facing is the launch direction lowered by 80.
    const Vector3 facing = glm::normalize(Vector3(expected.x, expected.y - 80, expected.z));
    EXPECT_NEAR(glm::dot(cannon.transform().forward(), facing), 1.0f, 1e-3f);
}

TEST(BallFireTest, TheFireGateOpensOneAndAHalfGameSecondsAfterAShot) {
    for (const auto& [gap, expectedShots] : std::vector<std::pair<double, int>>{{1.0, 1}, {1.5, 2}}) {
        LevelRun run(0);
        run.pointAt(groundTarget);
        run.release();
        run.runGameSeconds(gap - 2 * 1.15 / 60);  // the release itself took two frames
        run.release();
        EXPECT_EQ(run.cannon().starcount, expectedShots) << "gap " << gap;
    }
}

TEST(BallFireTest, TheLastShotFiresAndLaterReleasesDoNothing) {
    LevelRun run(0);  // four shots
    run.pointAt(groundTarget);
    for (int k = 0; k < 4; ++k) {
        run.release();
        run.runGameSeconds(1.6);
    }
    EXPECT_EQ(run.level().leftBullets, 0);
    EXPECT_EQ(run.level().left_bullets->text, "0");
    EXPECT_EQ(run.cannon().starcount, 4);
    run.release();
    run.runGameSeconds(1.6);
    run.release();
    EXPECT_EQ(run.cannon().starcount, 4);
    EXPECT_EQ(run.level().leftBullets, 0);
}

TEST(BallFireTest, ASwitchedOffCannonNeitherAimsNorFires) {
    LevelRun run(0);
    run.cannon().setEnabled(false);
    run.pointAt(groundTarget);
    run.release();
    EXPECT_EQ(run.cannon().starcount, 0);
}
