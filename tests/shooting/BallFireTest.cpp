// The cannon: launch velocity, the fire gate in game time, shot counting and the last shot.
#include <gtest/gtest.h>

#include <memory>

#include "level/LevelSession.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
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
    EXPECT_EQ(cannon.starcount(), 1);
    EXPECT_EQ(run.level().leftBullets(), 3);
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

// The cannon alone with a session: a camera over open ground, the cannon and its ball template.
class CannonAlone {
  public:
    explicit CannonAlone(int shots) {
        app.addSystem(std::make_unique<platform::InputSystem>());
        app.addSystem(std::make_unique<platform::PhysicsWorld>());
        session.begin(0, shots);
        platform::SceneManager::registerScene("Cannon", [this](platform::Scene& scene) {
            platform::GameObject& eye = scene.createObject("Main Camera");
            eye.setTag("MainCamera");
            eye.addComponent<platform::Camera>();
            eye.transform().setPosition({0, 20, -60});
            eye.transform().lookAt({0, 0, 0});
            scene.createObject("Ground").addComponent<platform::BoxCollider>(Vector3(400, 2, 400));
            platform::GameObject& ball = scene.createObject("Ball");
            ball.setTag("ballhit");
            ball.addComponent<platform::Rigidbody>();
            ball.setActive(false);
            platform::GameObject& body = scene.createObject("Canon");
            body.transform().setPosition({-20, 1, 0});
            platform::GameObject& muzzle = scene.createObject("ShootPoint", &body.transform());
            muzzle.transform().setLocalPosition({0, 3, 0});
            cannon = &body.addComponent<BallFire>();
            cannon->session = &session;
            cannon->shootPoint = &muzzle.transform();
            cannon->bullerPrefabs = &ball;
        });
        EXPECT_TRUE(app.start("Cannon"));
        app.runFrame();
        // Over the ground in front of the camera, once the pointer has moved there.
        const Vector3 screen = platform::Camera::main()->worldToScreenPoint({0, 1, 0});
        input().pushPointer(screen.x, screen.y);
        app.runFrame();
    }
    platform::InputSystem& input() { return *app.system<platform::InputSystem>(); }
    void release() {
        input().pushButton(true);
        app.runFrame();
        input().pushButton(false);
        app.runFrame();
    }

    platform::Application app;
    LevelSession session;
    BallFire* cannon = nullptr;
};

TEST(BallFireTest, TheFireGateOpensOneAndAHalfGameSecondsAfterAShot) {
    for (const auto& [gap, expectedShots] : std::vector<std::pair<double, int>>{{1.0, 1}, {1.5, 2}}) {
        CannonAlone alone(4);
        const double before = platform::Time::timeAsDouble();
        alone.release();
        ASSERT_EQ(alone.session.shotsFired(), 1) << "gap " << gap;
        const double releaseTook = platform::Time::timeAsDouble() - before;
        alone.app.runGameSeconds(gap - releaseTook);
        alone.release();
        EXPECT_EQ(alone.session.shotsFired(), expectedShots) << "gap " << gap;
        EXPECT_EQ(alone.session.shotsLeft(), 4 - expectedShots) << "gap " << gap;
        EXPECT_EQ(alone.cannon->shots().size(), static_cast<std::size_t>(expectedShots));
    }
}

TEST(BallFireTest, TheCannonFiresOnlyWhileItsSessionHasShotsLeft) {
    CannonAlone alone(1);
    int told = 0;
    alone.session.subscribe([&](LevelSession::Change c) { told += c == LevelSession::Change::Shots; });
    alone.release();
    EXPECT_EQ(alone.session.shotsLeft(), 0);
    EXPECT_EQ(told, 1);  // one shot, one change for the display
    alone.app.runGameSeconds(1.6);
    alone.release();
    EXPECT_EQ(alone.session.shotsFired(), 1);
    alone.session.grantShots(5);  // a rewarded video
    alone.release();
    EXPECT_EQ(alone.session.shotsFired(), 2);
    EXPECT_EQ(alone.session.shotsLeft(), 4);
}

TEST(BallFireTest, TheLastShotFiresAndLaterReleasesDoNothing) {
    LevelRun run(0);  // four shots
    run.pointAt(groundTarget);
    for (int k = 0; k < 4; ++k) {
        run.release();
        run.runGameSeconds(1.6);
    }
    EXPECT_EQ(run.level().leftBullets(), 0);
    EXPECT_EQ(run.level().left_bullets->text, "0");
    EXPECT_EQ(run.cannon().starcount(), 4);
    run.release();
    run.runGameSeconds(1.6);
    run.release();
    EXPECT_EQ(run.cannon().starcount(), 4);
    EXPECT_EQ(run.level().leftBullets(), 0);
}

TEST(BallFireTest, ASwitchedOffCannonNeitherAimsNorFires) {
    LevelRun run(0);
    run.cannon().setEnabled(false);
    run.pointAt(groundTarget);
    run.release();
    EXPECT_EQ(run.cannon().starcount(), 0);
}
