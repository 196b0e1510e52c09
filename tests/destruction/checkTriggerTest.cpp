// The ball's component alone with a session: a touch of a piece raises the shot flag at the
// ball's point for 0.1 s and bursts the ball; every burst asks for a completion check.
#include "destruction/checkTrigger.h"

#include <gtest/gtest.h>

#include <memory>

#include "level/LevelSession.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

using namespace platform;
using topple::LevelSession;

namespace {
// A ball dropped onto a block; the block is a building piece when `piece` says so.
struct BallAlone {
    explicit BallAlone(bool piece) {
        app.addSystem(std::make_unique<PhysicsWorld>());
        session.subscribe([this](LevelSession::Change c) {
            asked += c == LevelSession::Change::CheckAsked;
            if (c == LevelSession::Change::ShotFlag && session.shotFlag()) raisedAt = Time::timeAsDouble();
            if (c == LevelSession::Change::ShotFlag && !session.shotFlag()) loweredAt = Time::timeAsDouble();
        });
        SceneManager::registerScene("Ball", [this, piece](Scene& scene) {
            GameObject& block = scene.createObject("Block");
            block.addComponent<BoxCollider>(Vector3(4));
            if (piece) block.setTag("Bullet");
            GameObject& b = scene.createObject("Ball");
            b.setTag("ballhit");
            b.transform().setPosition({0, 6, 0});
            b.addComponent<Rigidbody>().setMass(60.0f);
            b.addComponent<SphereCollider>(1.75f).setTrigger(true);
            b.addComponent<BoxCollider>(Vector3(2.0f));
            b.addComponent<MeshRenderer>().setSphere(1.0f);
            scene.createObject("Trail", &b.transform());
            for (const char* name : {"Fire", "Smoke", "Dust", "Sparks", "Debris"})
                scene.createObject(name, &b.transform()).addComponent<ParticleSystem>();
            b.addComponent<topple::checkTrigger>().session = &session;
            ball = &b;
        });
        EXPECT_TRUE(app.start("Ball"));
    }
    bool burst() const { return ball->getComponent<Rigidbody>()->isKinematic(); }

    Application app;
    LevelSession session;
    GameObject* ball = nullptr;
    int asked = 0;
    double raisedAt = -1, loweredAt = -1;
};
}  // namespace

TEST(checkTriggerTest, ATouchOfAPieceRaisesTheFlagAtTheBallFor0_1sAndBurstsIt) {
    BallAlone alone(true);
    for (int frame = 0; frame < 120 && !alone.burst(); ++frame) alone.app.runFrame();
    ASSERT_TRUE(alone.burst());
    EXPECT_TRUE(alone.session.shotFlag());
    EXPECT_NEAR(glm::length(alone.session.impactPoint() - alone.ball->transform().position()), 0, 1e-4f);
    EXPECT_GE(alone.asked, 1);
    EXPECT_FALSE(alone.ball->getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(alone.ball->getComponent<SphereCollider>()->enabled());
    // The effects are found by name, whatever else hangs under the ball.
    for (const char* name : {"Fire", "Smoke", "Dust", "Sparks", "Debris"})
        EXPECT_TRUE(
            alone.ball->transform().find(name)->gameObject().getComponent<ParticleSystem>()->isAlive())
            << name;
    alone.app.runGameSeconds(0.3);
    EXPECT_FALSE(alone.session.shotFlag());
    EXPECT_NEAR(alone.loweredAt - alone.raisedAt, 0.1, 0.05);
}

TEST(checkTriggerTest, AContactWithAnythingElseBurstsTheBallWithoutTheFlag) {
    BallAlone alone(false);
    for (int frame = 0; frame < 120 && !alone.burst(); ++frame) alone.app.runFrame();
    ASSERT_TRUE(alone.burst());
    EXPECT_LT(alone.raisedAt, 0);
    EXPECT_FALSE(alone.session.shotFlag());
    EXPECT_GE(alone.asked, 1);  // a burst asks all the same
}
