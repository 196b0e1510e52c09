// The 2D physics layer run for real: Box2D stepping inside the frame loop, with notifications,
// kinematic switching, impulses and gravity checked against what a game developer expects.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "platform/core/SceneManager.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Physics2DFixture.h"

using namespace platform;
using physics2d_test::PhysicsScene2D;

namespace {
constexpr float g = 9.81f;
constexpr float dt = 0.02f;
}  // namespace

TEST(PhysicsWorld2DTest, FreeFallFollowsTheFixedStepAndItsTransformKeepsItsDepth) {
    PhysicsScene2D s;
    GameObject& ball = s.ball("ball", {3, 100});
    ball.transform().setPosition({3, 100, 7});
    const int n = 50;
    s.steps(n);
    // Box2D integrates velocity first, then position: n(n+1)/2 steps of g dt^2.
    const Vector3 p = ball.transform().position();
    EXPECT_NEAR(100.0f - p.y, g * dt * dt * n * (n + 1) / 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.z, 7);
    EXPECT_NEAR(PhysicsScene2D::body(ball).velocity().y, -g * n * dt, 1e-3f);
    EXPECT_EQ(s.world.stepCount(), 50u);
    EXPECT_FLOAT_EQ(Physics2D::gravity().y, -g);
}

// An impulse changes the velocity at once by impulse / mass, whatever the mass; a force is spread
// over the step; kinematic bodies ignore both.
TEST(PhysicsWorld2DTest, ImpulsesAndForcesChangeVelocityByTheirSizeOverTheMass) {
    struct Case {
        float mass;
        ForceMode2D mode;
        bool kinematic;
        float expectedVy;  // straight after the push, before any step
    };
    const Case cases[] = {
        {1, ForceMode2D::Impulse, false, 8},     {2, ForceMode2D::Impulse, false, 4},
        {0.5f, ForceMode2D::Impulse, false, 16}, {1, ForceMode2D::Force, false, 0},
        {1, ForceMode2D::Impulse, true, 0},
    };
    for (const Case& c : cases) {
        PhysicsScene2D s;
        s.world.setGravity({0, 0});
        GameObject& ball = s.ball("ball", {0, 0}, 0.5f, c.mass);
        Rigidbody2D& rb = PhysicsScene2D::body(ball);
        rb.setKinematic(c.kinematic);
        s.steps(1);
        rb.addForce({0, 8}, c.mode);
        EXPECT_NEAR(rb.velocity().y, c.expectedVy, 1e-4f) << c.mass;
        s.steps(1);
        const float afterStep = c.kinematic                    ? 0.0f
                                : c.mode == ForceMode2D::Force ? 8 * dt / c.mass
                                                               : c.expectedVy;
        EXPECT_NEAR(rb.velocity().y, afterStep, 1e-4f) << c.mass;
    }
}

// A body held kinematic stays where it is under gravity and contacts; released, it falls again
// from rest; switched kinematic in flight it stops there.
TEST(PhysicsWorld2DTest, KinematicSwitchHoldsABodyWhereItIsAndReleasesItFromRest) {
    PhysicsScene2D s;
    GameObject& ball = s.ball("ball", {0, 50});
    Rigidbody2D& rb = PhysicsScene2D::body(ball);
    s.steps(25);
    const float caught = ball.transform().position().y;
    ASSERT_LT(rb.velocity().y, -4.0f);
    rb.setKinematic(true);
    EXPECT_EQ(rb.velocity(), Vector2(0.0f));
    s.steps(25);
    EXPECT_FLOAT_EQ(ball.transform().position().y, caught);
    EXPECT_EQ(s.world.counts().kinematic, 1);

    rb.setKinematic(false);
    s.steps(1);
    EXPECT_NEAR(rb.velocity().y, -g * dt, 1e-4f);
    EXPECT_LT(ball.transform().position().y, caught);

    // A kinematic body given a velocity moves by it and ignores gravity.
    rb.setKinematic(true);
    rb.setVelocity({2, 0});
    const Vector3 from = ball.transform().position();
    s.steps(10);
    EXPECT_NEAR(ball.transform().position().x - from.x, 2 * 10 * dt, 1e-4f);
    EXPECT_FLOAT_EQ(ball.transform().position().y, from.y);
}

// A ball dropped on a floor hears of it once, and so does the floor; the normal points away from
// the other side; the ball comes to rest on top.
TEST(PhysicsWorld2DTest, LandingOnAFloorIsReportedOnceToBothSides) {
    PhysicsScene2D s;
    GameObject& floor = s.floor(0);
    GameObject& ball = s.ball("ball", {0, 3}, 0.5f);
    auto& ballLog = s.record(ball);
    auto& floorLog = s.record(floor);
    s.steps(150);
    ASSERT_EQ(ballLog.collisions.size(), 1u);
    ASSERT_EQ(floorLog.collisions.size(), 1u);
    EXPECT_EQ(ballLog.collisions[0].gameObject, &floor);
    EXPECT_EQ(ballLog.collisions[0].rigidbody, nullptr);
    EXPECT_EQ(floorLog.collisions[0].rigidbody, &PhysicsScene2D::body(ball));
    EXPECT_NEAR(ballLog.collisions[0].normal.y, 1, 1e-4f);
    EXPECT_NEAR(floorLog.collisions[0].normal.y, -1, 1e-4f);
    EXPECT_LT(ballLog.collisions[0].relativeVelocity.y, -5.0f);
    EXPECT_NEAR(ballLog.collisions[0].point.y, 0, 0.05f);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.02f);
    // Both sides hear of it after the same step.
    ASSERT_EQ(s.log.size(), 2u);
    EXPECT_EQ(s.log[0].substr(s.log[0].find('@')), s.log[1].substr(s.log[1].find('@')));
}

// A trigger lets the ball through and tells both sides once; a static trigger hears nothing of
// a kinematic body, which has no dynamic side.
TEST(PhysicsWorld2DTest, TriggersReportOverlapsOnceAndPushNothing) {
    PhysicsScene2D s;
    GameObject& gate = s.staticBox("gate", {0, 5}, {4, 1}, true);
    GameObject& ball = s.ball("ball", {0, 10}, 0.3f);
    GameObject& held = s.box("held", {3, 5}, {1, 1}, 1, true);
    auto& gateLog = s.record(gate);
    auto& ballLog = s.record(ball);
    s.steps(100);
    EXPECT_LT(ball.transform().position().y, 0.0f);  // fell through
    ASSERT_EQ(gateLog.triggers.size(), 1u);
    EXPECT_EQ(&gateLog.triggers[0]->gameObject(), &ball);
    ASSERT_EQ(ballLog.triggers.size(), 1u);
    EXPECT_EQ(&ballLog.triggers[0]->gameObject(), &gate);
    EXPECT_TRUE(ballLog.collisions.empty());
    EXPECT_FLOAT_EQ(held.transform().position().y, 5);
}

// Game code moving a dynamic body teleports it; an inactive object's colliders leave the world;
// a switched-off body leaves its colliders behind as static ones.
TEST(PhysicsWorld2DTest, MovesActivationAndSwitchingOffReachTheWorld) {
    PhysicsScene2D s;
    GameObject& floor = s.floor(0);
    GameObject& ball = s.ball("ball", {0, 1});
    s.steps(60);
    ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.02f);

    ball.transform().setPosition({10, 4, 0});
    s.steps(1);
    EXPECT_NEAR(ball.transform().position().x, 10, 1e-4f);
    EXPECT_LT(ball.transform().position().y, 4.0f);
    EXPECT_GT(ball.transform().position().y, 3.9f);

    s.steps(100);
    floor.setActive(false);
    EXPECT_EQ(s.world.counts().staticBodies, 0);
    s.steps(30);
    EXPECT_LT(ball.transform().position().y, 0.0f);

    floor.setActive(true);
    GameObject& crate = s.box("crate", {-5, 0.5f});
    s.steps(10);
    PhysicsScene2D::body(crate).setEnabled(false);
    EXPECT_EQ(s.world.counts().staticBodies, 2);
    GameObject& pebble = s.ball("pebble", {-5, 3}, 0.2f);
    s.steps(100);
    EXPECT_NEAR(pebble.transform().position().y, 1.2f, 0.03f);  // resting on the crate, now static
}

// A turned and scaled object gives its shapes the turn and the scale; a circle takes the larger
// of its two scales.
TEST(PhysicsWorld2DTest, ShapesFollowTheObjectsScaleAndTurn) {
    PhysicsScene2D s;
    s.floor(0);
    GameObject& plank = s.staticBox("plank", {0, 2}, {1, 1});
    plank.transform().setLocalScale({6, 0.5f, 1});
    GameObject& big = s.ball("big", {0, 8}, 0.5f);
    big.transform().setLocalScale({3, 1, 1});
    GameObject& wheel = s.ball("wheel", {20, 10});
    PhysicsScene2D::body(wheel).setGravityScale(0);
    PhysicsScene2D::body(wheel).setAngularVelocity(3);
    s.steps(10);
    // The turn reaches the transform as a rotation about z, counter-clockwise.
    const Vector3 x = wheel.transform().rotation() * Vector3(1, 0, 0);
    EXPECT_NEAR(std::atan2(x.y, x.x), 3 * 10 * dt, 1e-4f);
    EXPECT_NEAR(x.z, 0, 1e-6f);
    EXPECT_FLOAT_EQ(wheel.transform().position().y, 10);
    s.steps(140);
    // Plank: 0.5 high around y = 2, its top at 2.25; the ball's radius is 0.5 x 3.
    EXPECT_NEAR(big.transform().position().y, 2.25f + 1.5f, 0.03f);
}

// Handlers may switch colliders off: the rest of the step's pairs for it are skipped, and an
// unloaded scene leaves nothing behind in the world.
TEST(PhysicsWorld2DTest, HandlersMaySwitchCollidersOffAndScenesUnloadCleanly) {
    // Whichever side hears first takes both objects out of the world.
    class Vanish : public Cloneable<Vanish> {
      public:
        void onCollisionEnter2D(const Collision2D& c) override {
            c.gameObject->setActive(false);
            gameObject().setActive(false);
        }
    };
    PhysicsScene2D s;
    GameObject& floor = s.floor(0);
    floor.addComponent<Vanish>();
    s.record(floor);
    GameObject& ball = s.ball("ball", {0, 2});
    ball.addComponent<Vanish>();
    s.record(ball);
    s.steps(60);
    // The first side hears all of it; the other side's half is skipped.
    EXPECT_FALSE(ball.activeSelf());
    EXPECT_FALSE(floor.activeSelf());
    EXPECT_EQ(s.log.size(), 1u);
    const BodyCounts2D gone = s.world.counts();
    EXPECT_EQ(gone.dynamic + gone.staticBodies, 0);

    ball.setActive(true);
    s.box("crate", {0, 5});
    s.steps(5);
    EXPECT_EQ(s.world.counts().dynamic, 2);
    SceneManager::registerScene("Empty2D", [](Scene&) {});
    SceneManager::loadScene("Empty2D");
    s.app.runFrame();
    const BodyCounts2D c = s.world.counts();
    EXPECT_EQ(c.dynamic + c.kinematic + c.staticBodies, 0);
}

// The layer runs Box2D's own simulation, bit for bit: balls poured into a bin through the layer
// end where the same bodies made straight in Box2D end, those that fell asleep included.
TEST(PhysicsWorld2DTest, ThePoseInEveryTransformIsBox2DsOwnEvenForBodiesFallenAsleep) {
    b2World plain(b2Vec2(0, -g));
    PhysicsScene2D s;
    const float bin[3][4] = {{0, -0.5f, 6, 0.5f}, {-3.5f, 5, 0.5f, 5}, {3.5f, 5, 0.5f, 5}};
    for (const auto& w : bin) {
        b2BodyDef def;
        def.position.Set(w[0], w[1]);
        b2PolygonShape box;
        box.SetAsBox(w[2], w[3]);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.friction = 0.4f;
        plain.CreateBody(&def)->CreateFixture(&fixture);
        s.staticBox("wall", {w[0], w[1]}, {2 * w[2], 2 * w[3]});
    }
    std::vector<b2Body*> bodies;
    std::vector<GameObject*> balls;
    for (int i = 0; i < 30; ++i) {
        const Vector2 at(-2.5f + 0.7f * static_cast<float>(i % 8), 1.0f + 0.7f * static_cast<float>(i / 8));
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(at.x, at.y);
        b2CircleShape circle;
        circle.m_radius = 0.3f;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.friction = 0.4f;
        fixture.density = 1.0f / (b2_pi * 0.3f * 0.3f);
        bodies.push_back(plain.CreateBody(&def));
        bodies.back()->CreateFixture(&fixture);
        balls.push_back(&s.ball("ball", at, 0.3f));
    }
    const int n = 400;
    for (int k = 0; k < n; ++k) plain.Step(dt, 8, 3);
    s.steps(n);
    int asleep = 0;
    for (size_t i = 0; i < balls.size(); ++i) {
        const Vector3 p = balls[i]->transform().position();
        EXPECT_EQ(p.x, bodies[i]->GetPosition().x) << i;
        EXPECT_EQ(p.y, bodies[i]->GetPosition().y) << i;
        asleep += !bodies[i]->IsAwake();
    }
    EXPECT_GT(asleep, 0);
}
