// The physics layer run for real: Bullet stepping inside the frame loop, with notifications,
// queries and forces checked against what a game developer expects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsFixture.h"

using namespace platform;
using physics_test::PhysicsScene;
using physics_test::Recorder;

namespace {
// Expected values are worked out from these two numbers, so they hold only while the world uses
// the same gravity and step length.
constexpr float g = 9.81f;
constexpr float dt = 0.02f;

// Counts log lines that begin with the prefix. Recorder lines end in "@step", so a prefix without
// it matches the event in whatever step it came. A short name also matches longer ones:
// "ball:enter:kin" would count "ball:enter:kinTrigger" as well.
int count(const std::vector<std::string>& log, const std::string& prefix) {
    int n = 0;
    for (const auto& line : log)
        if (line.rfind(prefix, 0) == 0) ++n;
    return n;
}
}  // namespace

TEST(PhysicsWorldTest, FreeFallFollowsTheFixedStepAndHalfGTSquared) {
    PhysicsScene s;
    GameObject& ball = s.sphere("ball", {0, 100, 0});
    s.steps(50);
    const int n = 50;
    const float t = n * dt;
    const float fallen = 100.0f - ball.transform().position().y;
    // Bullet integrates velocity first, then position: n(n+1)/2 steps of g dt^2.
    EXPECT_NEAR(fallen, g * dt * dt * n * (n + 1) / 2.0f, 1e-3f);
    // The sum over steps gives 5.003 m, the continuous formula 4.905 m. The gap is g dt t / 2 =
    // 0.098 m, so the tolerance is that gap plus a little rounding.
    EXPECT_NEAR(fallen, 0.5f * g * t * t, g * dt * t / 2.0f + 1e-3f);
    EXPECT_NEAR(ball.getComponent<Rigidbody>()->velocity().y, -g * t, 1e-3f);
    EXPECT_EQ(s.world.stepCount(), 50u);
}

// Poses are written back into local placements under whatever parents the bodies have: a turned
// plain parent shared by several, and a falling body under another falling body, whichever of
// the two Bullet lists first.
TEST(PhysicsWorldTest, BodiesUnderParentsFallWhereBulletPutsThemInTheWorld) {
    PhysicsScene s;
    // Places the object by world position, whatever its parent. With bodyFirst false it gets only
    // a collider, so the caller can add the rigidbody later and thereby change the order in which
    // bodies enter the world.
    auto ball = [&](const std::string& name, Transform* parent, const Vector3& at, bool bodyFirst = true) {
        GameObject& o = s.scene().createObject(name, parent);
        o.transform().setPosition(at);
        if (bodyFirst) o.addComponent<Rigidbody>();
        o.addComponent<SphereCollider>(0.5f);
        return &o;
    };
    GameObject& rack = s.scene().createObject("rack");
    rack.transform().setPosition({10, 20, 0});
    // The turned parent makes its children's local axes differ from the world's. A world pose
    // written back without undoing that turn would show up as a sideways drift of r1 and r2.
    rack.transform().rotate({0, 90, 30});
    std::vector<GameObject*> balls = {ball("r1", &rack.transform(), {10, 40, 0}),
                                      ball("r2", &rack.transform(), {10, 40, 3})};
    GameObject* outer = ball("outer", nullptr, {-10, 40, 0});
    balls.push_back(outer);
    balls.push_back(ball("inner", &outer->transform(), {-10, 40, 3}));
    // The child's body comes first this time: it is written back before its parent moves.
    GameObject* outer2 = ball("outer2", nullptr, {-20, 40, 0}, false);
    balls.push_back(ball("inner2", &outer2->transform(), {-20, 40, 3}));
    // Added after the body of inner2, which reverses the order of the outer and inner pair above.
    outer2->addComponent<Rigidbody>();
    balls.push_back(outer2);
    std::vector<Vector3> start;
    for (GameObject* o : balls) start.push_back(o->transform().position());

    const int n = 50;
    s.steps(n);
    const float fallen = g * dt * dt * n * (n + 1) / 2.0f;
    for (size_t i = 0; i < balls.size(); ++i) {
        const Vector3 p = balls[i]->transform().position();
        EXPECT_NEAR(p.x, start[i].x, 1e-3f) << balls[i]->name();
        // A child that received its parent's fall on top of its own would be about 10 m down
        // instead of 5, so this line catches a motion counted twice.
        EXPECT_NEAR(p.y, start[i].y - fallen, 1e-3f) << balls[i]->name();
        EXPECT_NEAR(p.z, start[i].z, 1e-3f) << balls[i]->name();
    }
}

TEST(PhysicsWorldTest, ABodyUnderAFallingBodyComesToRestOnItsOwn) {
    // The parent's move carries the child's transform along: the child goes back to where Bullet
    // has it, asleep or not, and that must not count as a move by hand, which would wake it.
    PhysicsScene s;
    s.floor();
    GameObject& parent = s.scene().createObject("parent");
    parent.transform().setPosition({500, 100, 0});  // beyond the floor: it falls all along
    GameObject& child = s.scene().createObject("child", &parent.transform());
    child.transform().setPosition({0, 0.5f, 0});
    auto& resting = child.addComponent<Rigidbody>();
    child.addComponent<SphereCollider>(0.5f);
    auto& falling = parent.addComponent<Rigidbody>();
    parent.addComponent<SphereCollider>(0.5f);
    // Gives the child time to settle and fall asleep before the steps are watched one by one.
    s.simulate(2.0);
    int awake = 0;
    for (int i = 0; i < 100; ++i) {
        // Asked after each step, because a body that is woken and sleeps again soon after would go
        // unnoticed in a single check at the end.
        s.steps(1);
        if (!resting.isSleeping()) ++awake;
    }
    EXPECT_EQ(awake, 0);
    EXPECT_FALSE(falling.isSleeping());
    // By now the parent has dropped about 79 m in 4 s, while the child still rests with its centre
    // one radius above the floor.
    EXPECT_NEAR(child.transform().position().y, 0.5f, 0.01f);
}

TEST(PhysicsWorldTest, KinematicBodiesStayPutAndReportNothingWithStaticColliders) {
    PhysicsScene s;
    Recorder& floorLog = s.record(s.floor());
    GameObject& kin = s.box("kin", {0, 0.25f, 0}, Vector3(1.0f), 1, true);  // sunk into the floor
    GameObject& kinTrigger = s.box("kinTrigger", {3, 0, 0}, Vector3(1.0f), 1, true);
    kinTrigger.getComponent<BoxCollider>()->setTrigger(true);
    s.record(kin);
    s.record(kinTrigger);
    s.simulate(1.0);
    // Exact to float precision: the solver must not push a kinematic body out, although its lower
    // quarter is inside the floor.
    EXPECT_FLOAT_EQ(kin.transform().position().y, 0.25f);
    // The message part is evaluated only when the check fails, and then the log has a first line,
    // so front() is not called on an empty list.
    EXPECT_TRUE(s.log.empty()) << s.log.front();
    EXPECT_TRUE(floorLog.collisions.empty());

    // A dynamic body does meet a kinematic one.
    GameObject& ball = s.sphere("ball", {0, 2, 0});
    s.record(ball);
    s.simulate(1.0);
    EXPECT_EQ(count(s.log, "ball:enter:kin"), 1);
    EXPECT_EQ(count(s.log, "kin:enter:ball"), 1);
    // The ball rests on top of the kinematic box: box centre 0.25, half its height 0.5, then the
    // ball's radius.
    EXPECT_NEAR(ball.transform().position().y, 0.75f + 0.5f, 0.05f);
}

TEST(PhysicsWorldTest, CollisionEnterOncePerContactStartWithTheOtherSide) {
    PhysicsScene s;
    GameObject& floor = s.floor();
    Recorder& floorLog = s.record(floor);
    GameObject& ball = s.sphere("ball", {0, 3, 0});
    Recorder& ballLog = s.record(ball);
    s.simulate(3.0);  // lands, maybe bounces a little, settles
    // Settling must not add further enters: as long as the pair stays in touch, it is one contact
    // start. The fatal check also guards the element access below.
    ASSERT_EQ(ballLog.collisions.size(), 1u);
    ASSERT_EQ(floorLog.collisions.size(), 1u);
    const Collision& hit = ballLog.collisions[0];
    EXPECT_EQ(hit.gameObject, &floor);
    EXPECT_EQ(hit.collider, floor.getComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_LT(hit.relativeVelocity.y, -5.0f);  // about sqrt(2 g 2.5) = 7 m/s downwards
    ASSERT_FALSE(hit.contacts.empty());
    // The normal points towards the object being told. The ball hears of an upward normal, and the
    // floor hears of the same contact with a downward one.
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_GT(hit.impulse.y, 0.0f);
    const Collision& seen = floorLog.collisions[0];
    EXPECT_EQ(seen.gameObject, &ball);
    EXPECT_EQ(seen.rigidbody, ball.getComponent<Rigidbody>());
    EXPECT_NEAR(seen.contacts[0].normal.y, -1.0f, 1e-3f);
    // The sign turns with the listener: the velocity is the listener's own minus the other's. The
    // ball hears about -7 m/s, and the resting floor about +7.
    EXPECT_GT(seen.relativeVelocity.y, 5.0f);

    // Lifted by hand, it falls again: a new contact start.
    ball.transform().setPosition({0, 3, 0});
    s.simulate(3.0);
    EXPECT_EQ(ballLog.collisions.size(), 2u);
    EXPECT_EQ(floorLog.collisions.size(), 2u);
}

TEST(PhysicsWorldTest, TriggerEnterOnceAndStayInEveryStepOfTheOverlap) {
    PhysicsScene s;
    GameObject& zone = s.staticBox("zone", {0, 0, 0}, Vector3(2.0f), true);
    Recorder& zoneLog = s.record(zone);
    GameObject& ball = s.sphere("ball", {-3, 0, 0}, 0.25f);
    auto& rb = *ball.getComponent<Rigidbody>();
    // Without gravity the ball keeps its height and speed, so the number of steps inside the box
    // follows from distance alone.
    rb.setUseGravity(false);
    rb.setVelocity({5, 0, 0});  // 0.1 m per step through a 2 m box
    Recorder& ballLog = s.record(ball);
    // 100 steps of 0.1 m carry the ball from x = -3 to about 7, well past the box, so the end of
    // the overlap is covered too.
    s.steps(100);
    EXPECT_GT(ball.transform().position().x, 3.0f);  // a trigger stops nothing
    ASSERT_EQ(zoneLog.triggerEnters.size(), 1u);
    EXPECT_EQ(zoneLog.triggerEnters[0], ball.getComponent<Collider>());
    ASSERT_EQ(ballLog.triggerEnters.size(), 1u);
    EXPECT_EQ(ballLog.triggerEnters[0], zone.getComponent<Collider>());
    // Overlap from x = -1.25 to 1.25 (plus Bullet's contact margin): about 25 steps, each with a stay.
    EXPECT_GE(zoneLog.triggerStays.size(), 25u);
    EXPECT_LE(zoneLog.triggerStays.size(), 28u);
    // Both sides of a trigger pair are told equally often, whichever of them carries the trigger.
    EXPECT_EQ(zoneLog.triggerStays.size(), ballLog.triggerStays.size());
    // Enter comes first, then a stay in each consecutive step.
    const auto first =
        std::find_if(s.log.begin(), s.log.end(), [](auto& l) { return l.rfind("zone:", 0) == 0; });
    ASSERT_NE(first, s.log.end());
    // The 17 characters are exactly "zone:trigger:ball" without the step number. The log is
    // shared, so the search above first passes over lines written by the ball.
    EXPECT_EQ(first->substr(0, 17), "zone:trigger:ball");
    EXPECT_TRUE(ballLog.collisions.empty());
}

// A volume much larger than the body: most of the crossing is spent wholly inside it, where the
// world skips the contact search, and the stays must run on unbroken until the body is out.
TEST(PhysicsWorldTest, ABodyCrossingABigVolumeIsHeardInEveryStepInsideAndNeverAfter) {
    struct Case {
        const char* what;
        bool box;
        float turn;  // of the volume about the vertical, degrees
    };
    for (const Case& c :
         {Case{"sphere", false, 0}, Case{"box", true, 0}, Case{"box, turned volume", true, 30}}) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        GameObject& zone = s.staticBox("zone", {0, 0, 0}, Vector3(6.0f), true);
        zone.transform().setRotation(glm::angleAxis(glm::radians(c.turn), Vector3(0, 1, 0)));
        GameObject& body = c.box ? s.box("body", {-8, 0, 0}) : s.sphere("body", {-8, 0, 0});
        Recorder& heard = s.record(body);
        auto& rb = *body.getComponent<Rigidbody>();
        rb.setUseGravity(false);
        rb.setVelocity({5, 0, 0});  // 0.1 m a step
        std::vector<std::uint64_t> stays;
        // 160 steps of 0.1 m take the body from x = -8 to about 8, so it starts and ends clear of
        // the volume in all cases.
        for (int step = 0; step < 160; ++step) {
            // A step counts as heard when the list of stays grew during it. Collecting step
            // numbers, not just a total, is what makes a gap visible.
            const size_t before = heard.triggerStays.size();
            s.steps(1);
            if (heard.triggerStays.size() > before) stays.push_back(s.world.stepCount());
        }
        ASSERT_EQ(heard.triggerEnters.size(), 1u);
        // Unbroken from the first touch to the last, about 7 m of overlap (8 m turned).
        ASSERT_GE(stays.size(), 65u);
        // The step numbers rise strictly, so first and last span exactly as many steps as were
        // recorded only when none is missing. Stays in steps 30 to 99, for example, must be 70
        // entries.
        EXPECT_EQ(stays.back() - stays.front() + 1, stays.size());
        // The straight crossing covers the 6 m volume plus 1 m of body, or 70 steps. The bound
        // leaves room for contact margins but would catch stays that go on after the body has
        // left.
        EXPECT_LE(stays.size(), c.turn > 0 ? 86u : 75u);
        EXPECT_GT(body.transform().position().x, 4.0f);
    }
}

TEST(PhysicsWorldTest, DisabledComponentsAreStillNotified) {
    PhysicsScene s;
    s.floor();
    GameObject& ball = s.sphere("ball", {0, 1, 0});
    Recorder& rec = s.record(ball);
    // Switching the recorder off must not silence it, because collision events are delivered to
    // disabled components as well.
    rec.setEnabled(false);
    ball.getComponent<SphereCollider>()->setEnabled(true);
    // The ball's underside starts 0.5 m up and reaches the floor after about a third of a second,
    // so one second is enough for the landing.
    s.simulate(1.0);
    EXPECT_EQ(rec.collisions.size(), 1u);
}

// A ray changes nothing: it sees the world as the last step or sync left it. A sync between two
// steps brings each of these moves, made by hand, to the next ray.
TEST(PhysicsWorldTest, ASyncBringsTheRayWhatGameCodeChangedSinceTheSyncBefore) {
    PhysicsScene s;
    GameObject& holder = s.scene().createObject("holder");
    GameObject& wall = s.scene().createObject("wall", &holder.transform());
    wall.transform().setPosition({5, 0, 0});
    wall.addComponent<BoxCollider>(Vector3(1.0f));
    GameObject& crate = s.box("crate", {0, 20, 0});  // a body, far from the ray
    crate.getComponent<Rigidbody>()->setUseGravity(false);
    const Ray east{{0, 0, 0}, {1, 0, 0}};
    const auto unsynced = [&] {
        RaycastHit hit;
        return Physics::raycast(east, hit) ? hit.distance : -1.0f;
    };
    const auto distance = [&] {
        Physics::syncTransforms();
        return unsynced();
    };
    ASSERT_NEAR(distance(), 4.5f, 1e-3f);
    ASSERT_NEAR(distance(), 4.5f, 1e-3f);  // nothing changed: the same answer

    wall.transform().setPosition({8, 0, 0});
    EXPECT_NEAR(unsynced(), 4.5f, 1e-3f) << "a ray alone does not bring the move in";
    EXPECT_NEAR(distance(), 7.5f, 1e-3f) << "the collider itself moved";
    holder.transform().setPosition({2, 0, 0});
    EXPECT_NEAR(distance(), 9.5f, 1e-3f) << "its parent moved";
    GameObject& frame = s.scene().createObject("frame");
    wall.transform().setParent(&frame.transform());
    EXPECT_NEAR(distance(), 9.5f, 1e-3f) << "a new parent, the same place in the world";
    frame.transform().setPosition({-3, 0, 0});
    EXPECT_NEAR(distance(), 6.5f, 1e-3f) << "a new parent moved";
    crate.transform().setPosition({3, 0, 0});
    EXPECT_NEAR(distance(), 2.5f, 1e-3f) << "a body was put in the way";

    // A step moves the bodies it writes back, and with them whatever hangs below them.
    GameObject& lift = s.box("lift", {20, 0, 0});
    lift.getComponent<Rigidbody>()->setUseGravity(false);
    lift.getComponent<Rigidbody>()->setVelocity({0, 5, 0});
    GameObject& sign = s.scene().createObject("sign", &lift.transform());
    sign.transform().setLocalPosition({0, 0, 3});
    sign.addComponent<BoxCollider>(Vector3(1.0f));
    s.steps(10);
    const Vector3 at = sign.transform().position();
    ASSERT_GT(at.y, 0.9f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Ray{{at.x, at.y, at.z + 10}, {0, 0, -1}}, hit));
    EXPECT_EQ(hit.gameObject, &sign) << "the collider carried by a moving body";
}

TEST(PhysicsWorldTest, InactiveObjectsLeaveTheWorldAndComeBack) {
    PhysicsScene s;
    s.floor();
    GameObject& wall = s.staticBox("wall", {0, 1, 0}, Vector3(2.0f));
    RaycastHit hit;
    const Ray down{{0, 10, 0}, {0, -1, 0}};
    ASSERT_TRUE(Physics::raycast(down, hit));
    EXPECT_EQ(hit.gameObject, &wall);
    // The top of the 2 m wall centred at height 1 is at 2, which is 8 m below the start of the
    // ray.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-3f);

    wall.setActive(false);
    ASSERT_TRUE(Physics::raycast(down, hit));
    EXPECT_EQ(hit.gameObject->name(), "floor");
    GameObject& ball = s.sphere("ball", {0, 3, 0});
    s.simulate(1.5);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);  // fell through where the wall was

    // The body of an inactive dynamic object leaves too, and keeps its place for its return.
    ball.setActive(false);
    EXPECT_EQ(s.world.counts().dynamic, 0);
    wall.setActive(true);
    ASSERT_TRUE(Physics::raycast(down, hit));
    EXPECT_EQ(hit.gameObject, &wall);
    // Bringing the wall back must not bring the ball back with it: the ball was switched off on
    // its own.
    EXPECT_EQ(s.world.counts().dynamic, 0);
    // Moved while its body is out of the world. On return the body has to start from here, not
    // from the place where it left.
    ball.transform().setPosition({0, 5, 0});
    ball.setActive(true);
    EXPECT_EQ(s.world.counts().dynamic, 1);
    s.simulate(1.5);
    EXPECT_NEAR(ball.transform().position().y, 2.5f, 0.05f);  // lands on the wall again
}

TEST(PhysicsWorldTest, RaycastFindsTheNearestSolidColliderOnTheMaskedLayers) {
    PhysicsScene s;
    // This box is the nearest to the ray's start, but it is a trigger, and these rays look for
    // solid colliders only.
    s.staticBox("trigger", {2, 0, 0}, Vector3(1.0f), true);
    GameObject& ignored = s.staticBox("ignored", {4, 0, 0});
    ignored.setLayer(GameObject::ignoreRaycastLayer);
    GameObject& near = s.staticBox("near", {6, 0, 0});
    GameObject& far = s.staticBox("far", {9, 0, 0});
    far.setLayer(5);
    const Ray ray{{0, 0, 0}, {1, 0, 0}};
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(ray, hit));
    EXPECT_EQ(hit.gameObject, &near);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 5.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);

    // The mask holds one bit per layer. With only bit 5 set, the ray passes through the two nearer
    // solid boxes and finds the far one.
    ASSERT_TRUE(Physics::raycast(ray, hit, 100, 1u << 5));
    EXPECT_EQ(hit.gameObject, &far);
    // The ignore-raycast layer is left out by the default mask, not by the ray itself. A mask with
    // all layers therefore meets the box at 4 first, and still skips the trigger at 2.
    ASSERT_TRUE(Physics::raycast(ray, hit, 100, Physics::allLayers));
    EXPECT_EQ(hit.gameObject, &ignored);
    EXPECT_FALSE(Physics::raycast(ray, hit, 5.0f));  // "near" starts at 5.5
    // None of the boxes is on layer 7, so the ray has nothing to find even with range to spare.
    EXPECT_FALSE(Physics::raycast(ray, hit, 100, 1u << 7));
}

TEST(PhysicsWorldTest, RaycastAndOverlapNameTheColliderOfACompoundBody) {
    PhysicsScene s;
    GameObject& body = s.scene().createObject("body");
    body.transform().setPosition({0, 0, 0});
    auto& rb = body.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    auto& left = body.addComponent<BoxCollider>(Vector3(1.0f));
    // The two shapes sit 2 m to either side of the body's origin, where the body itself is empty.
    // A hit can then only come from one shape at a time.
    left.setCenter({-2, 0, 0});
    auto& right = body.addComponent<SphereCollider>(0.5f);
    right.setCenter({2, 0, 0});
    EXPECT_EQ(left.attachedRigidbody(), &rb);
    EXPECT_EQ(right.attachedRigidbody(), &rb);

    RaycastHit hit;
    // No step has run yet, so queries must already see colliders that were only just added.
    ASSERT_TRUE(Physics::raycast({{2, 5, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.collider, &right);
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    ASSERT_TRUE(Physics::raycast({{-2, 5, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.collider, &left);

    // The query sphere reaches down to 0.3 and the box's top is at 0.5, so they overlap by 0.2 m.
    // The other collider of the same body must not be listed with it.
    EXPECT_EQ(Physics::overlapSphere({-2, 0.8f, 0}, 0.5f), std::vector<Collider*>{&left});
    EXPECT_EQ(Physics::overlapSphere({2, 1.2f, 0}, 0.5f),
              std::vector<Collider*>{});  // 0.2 m clear of the sphere
    EXPECT_EQ(Physics::overlapSphere({0, 0, 0}, 3.0f).size(), 2u);
    // Bounds are those of the one collider. Bounds of the whole body would be centred at x = 0
    // instead of 2.
    const Bounds b = right.bounds();
    EXPECT_NEAR(b.center().x, 2.0f, 1e-3f);
    EXPECT_NEAR(b.size().y, 1.0f, 0.01f);
}

TEST(PhysicsWorldTest, OverlapSphereReturnsSolidCollidersInRangeOnly) {
    PhysicsScene s;
    GameObject& a = s.staticBox("a", {0, 0, 0});
    GameObject& b = s.sphere("b", {2, 0, 0});
    s.staticBox("zone", {0, 0, 0}, Vector3(3.0f), true);
    s.staticBox("far", {10, 0, 0});
    GameObject& hidden = s.staticBox("hidden", {0, 0, 1});
    hidden.setLayer(4);
    // The mask keeps all layers except 4. From (1, 0, 0) both a and b are 0.5 m away, while the
    // hidden box, 0.71 m away, is in range but masked out.
    auto found = Physics::overlapSphere({1, 0, 0}, 1.2f, ~(1u << 4));
    // The order of results is not part of the promise, so the count is checked first and each
    // collider is then searched for.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), a.getComponent<Collider>()), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), b.getComponent<Collider>()), found.end());
    // Without a mask the hidden box is counted as well. The zone contains the query point and is
    // still left out, as it is a trigger.
    EXPECT_EQ(Physics::overlapSphere({1, 0, 0}, 1.2f).size(), 3u);
}

// A turned box meets what lies along its turned axes only: a long thin box along x, turned a
// quarter about z, reaches up and down rather than sideways.
TEST(PhysicsWorldTest, OverlapBoxMeetsSolidCollidersWithinItsTurnedExtents) {
    PhysicsScene s;
    GameObject& above = s.staticBox("above", {0, 3, 0});
    s.staticBox("beside", {3, 0, 0});
    s.staticBox("zone", {0, -3, 0}, Vector3(1.0f), true);
    GameObject& below = s.sphere("below", {0, -3, 1.2f});
    const Vector3 half(3.0f, 0.2f, 0.2f);
    const auto along = Physics::overlapBox({0, 0, 0}, half, Quaternion(1, 0, 0, 0));
    ASSERT_EQ(along.size(), 1u);
    EXPECT_EQ(along[0]->gameObject().name(), "beside");
    const Quaternion quarter = glm::angleAxis(glm::radians(90.0f), Vector3(0, 0, 1));
    auto turned = Physics::overlapBox({0, 0, 0}, half, quarter);
    ASSERT_EQ(turned.size(), 1u) << "the trigger zone is not a solid collider";
    EXPECT_EQ(&turned[0]->gameObject(), &above);
    turned = Physics::overlapBox({0, 0, 1.2f}, half, quarter);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(&turned[0]->gameObject(), &below);
    EXPECT_TRUE(Physics::overlapBox({0, 0, 0}, {0, 1, 1}, Quaternion(1, 0, 0, 0)).empty()) << "a flat box";
}

TEST(PhysicsWorldTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step, from (10, 0, 0) on 2 kg
    };
    // For a push of 10 on 2 kg over 0.02 s the four speeds are 0.1, 0.2, 5 and 10. Mass divides in
    // the first and third case, and the step length counts in the first two.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * dt},
        {ForceMode::Acceleration, 10.0f * dt},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        // A fresh scene per mode, so each case starts from rest and no speed is carried over from
        // the case before.
        PhysicsScene s;
        GameObject& o = s.sphere("o", {0, 0, 0}, 0.5f, 2.0f);
        auto& rb = *o.getComponent<Rigidbody>();
        rb.setUseGravity(false);
        s.steps(1);
        rb.addForce({10, 0, 0}, c.mode);
        s.steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        s.steps(3);  // a force lasts one step only
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST(PhysicsWorldTest, ExplosionForceFallsOffWithDistanceAndStopsAtTheRadius) {
    {
        PhysicsScene s;
        std::vector<Rigidbody*> bodies;
        for (float x : {1.0f, 3.0f, 6.0f}) {
            GameObject& o = s.sphere("s" + std::to_string(static_cast<int>(x)), {x, 0, 0}, 0.1f, 2.0f);
            bodies.push_back(o.getComponent<Rigidbody>());
            bodies.back()->setUseGravity(false);
        }
        s.steps(1);
        for (Rigidbody* rb : bodies) rb->addExplosionForce(10.0f, {0, 0, 0}, 5.0f, 0.0f, ForceMode::Impulse);
        // The force falls off linearly: at 1 m of 5 it is 10 x 0.8 = 8, and 8 on 2 kg gives 4 m/s.
        // The distance runs to the body's centre. Measured to the surface at 0.9 m it would give
        // 4.1.
        EXPECT_NEAR(bodies[0]->velocity().x, 10.0f * (1 - 1.0f / 5) / 2, 1e-4f);
        EXPECT_NEAR(bodies[1]->velocity().x, 10.0f * (1 - 3.0f / 5) / 2, 1e-4f);
        // At 6 m the body is outside the radius of 5 and must be left at rest, not pulled inwards
        // by a negative falloff of 1 - 6/5.
        EXPECT_FLOAT_EQ(glm::length(bodies[2]->velocity()), 0.0f);
    }

    // The upward modifier tilts the push upwards without changing its strength.
    PhysicsScene t;
    auto& rb = *t.sphere("up", {2, 0, 0}, 0.1f, 1.0f).getComponent<Rigidbody>();
    rb.setUseGravity(false);
    rb.addExplosionForce(10.0f, {0, 0, 0}, 4.0f, 1.0f, ForceMode::VelocityChange);
    const Vector3 v = rb.velocity();
    // Strength comes from the true distance: 10 x (1 - 2/4) = 5. The direction is taken as if the
    // blast were 1 m lower, from (0, -1, 0) to (2, 0, 0), so y to x is 1 to 2.
    EXPECT_NEAR(glm::length(v), 5.0f, 1e-4f);
    EXPECT_NEAR(v.y / v.x, 0.5f, 1e-4f);
}

TEST(PhysicsWorldTest, ADynamicBodyMovedByHandIsTeleported) {
    PhysicsScene s;
    s.floor();
    GameObject& ball = s.sphere("ball", {0, 0.5f, 0});
    s.simulate(3.0);
    ASSERT_TRUE(ball.getComponent<Rigidbody>()->isSleeping());
    ball.transform().setPosition({5, 3, 0});
    s.steps(1);
    EXPECT_NEAR(ball.transform().position().x, 5.0f, 1e-4f);
    // The ball takes up its new place and falls from there with no speed left over. One step of
    // free fall is g dt^2, about 4 mm.
    EXPECT_NEAR(ball.transform().position().y, 3.0f - g * dt * dt, 1e-4f);
    // A sleeping body moved by hand has to wake, or it would hang in the air at its new place.
    EXPECT_FALSE(ball.getComponent<Rigidbody>()->isSleeping());
}

TEST(PhysicsWorldTest, KinematicBodiesFollowTheirTransformAndPushDynamicOnes) {
    PhysicsScene s;
    s.floor();
    GameObject& pusher = s.box("pusher", {-2, 0.5f, 0}, Vector3(1.0f), 1, true);
    GameObject& ball = s.sphere("ball", {0, 0.5f, 0});
    s.record(ball);
    s.simulate(3.0);
    ASSERT_TRUE(pusher.getComponent<Rigidbody>()->isSleeping());  // still bodies sleep, kinematic ones too
    for (int i = 0; i < 60; ++i) {
        pusher.transform().setPosition(pusher.transform().position() + Vector3(0.05f, 0, 0));
        // Runs frames until one more physics step is done, so the box advances 0.05 m per step,
        // which is 2.5 m/s, however frames and steps fall together.
        s.steps(1);
    }
    // 60 moves of 0.05 m add up to 3 m, from -2 to 1. The ball in the way must not slow the
    // kinematic box.
    EXPECT_NEAR(pusher.transform().position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(pusher.transform().position().y, 0.5f, 1e-4f);
    EXPECT_GT(ball.transform().position().x, 1.4f);  // pushed ahead of the box
    // The ball may roll and slide ahead of the box for many steps, but the push is a single
    // contact start.
    EXPECT_EQ(count(s.log, "ball:enter:pusher"), 1);
}

TEST(PhysicsWorldTest, ATriggerOnAMovingBodyMovesWithItAndMeetsThingsFirst) {
    // The cannon ball's shape: a body with a solid box and a larger trigger sphere.
    PhysicsScene s;
    GameObject& target = s.staticBox("target", {5, 0, 0});
    s.record(target);
    GameObject& ball = s.scene().createObject("ball");
    auto& rb = ball.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    // The trigger reaches 0.6 m ahead of the centre and the solid box 0.25 m. With the target's
    // face at 4.5, the trigger touches at x = 3.9 and the box only at 4.25, several steps of 0.1 m
    // later.
    ball.addComponent<SphereCollider>(0.6f).setTrigger(true);
    ball.addComponent<BoxCollider>(Vector3(0.5f));
    s.record(ball);
    rb.setVelocity({5, 0, 0});
    s.steps(60);
    ASSERT_EQ(count(s.log, "ball:trigger:target"), 1);
    ASSERT_EQ(count(s.log, "ball:enter:target"), 1);
    const auto trig =
        std::find_if(s.log.begin(), s.log.end(), [](auto& l) { return l.rfind("ball:trigger", 0) == 0; });
    const auto hit =
        std::find_if(s.log.begin(), s.log.end(), [](auto& l) { return l.rfind("ball:enter", 0) == 0; });
    // Both iterators point into the one shared log, so their order is the order of delivery.
    EXPECT_LT(trig, hit);
    EXPECT_LT(ball.transform().position().x, 4.3f);  // the solid box stopped at the target
    EXPECT_EQ(count(s.log, "target:trigger:ball"), 1);
}

TEST(PhysicsWorldTest, HandlersMaySwitchObjectsOffWhileNotificationsAreDelivered) {
    // Two balls land in the same step; whichever ball hears of it first switches the floor off.
    class FloorBreaker : public Cloneable<FloorBreaker> {
      public:
        void onCollisionEnter(const Collision& c) override { c.gameObject->setActive(false); }
    };
    PhysicsScene s;
    GameObject& floor = s.floor();
    Recorder& floorLog = s.record(floor);
    GameObject& a = s.sphere("a", {-2, 2, 0});
    a.addComponent<FloorBreaker>();
    Recorder& aLog = s.record(a);
    GameObject& b = s.sphere("b", {2, 2, 0});
    b.addComponent<FloorBreaker>();
    Recorder& bLog = s.record(b);
    s.simulate(2.0);
    EXPECT_FALSE(floor.activeSelf());
    // Exactly one ball's recorder hears of a hit. It shares the ball with a breaker, so the
    // notification that switches the floor off still reaches the ball's other components.
    EXPECT_EQ(aLog.collisions.size() + bLog.collisions.size(), 1u);  // the other pair is skipped
    EXPECT_LE(floorLog.collisions.size(), 1u);  // the floor hears of the first pair only if it came first
    EXPECT_LT(a.transform().position().y, -5.0f);
    // Both balls fall on, including the one whose hit was not delivered, because the floor's
    // collider has left the world for both.
    EXPECT_LT(b.transform().position().y, -5.0f);
}

TEST(PhysicsWorldTest, ContactListenersHearTheStepBeforeGameNotifications) {
    PhysicsScene s;
    s.floor();
    GameObject& ball = s.sphere("ball", {0, 2, 0}, 0.5f, 4.0f);
    s.record(ball);
    float strongest = 0;
    s.world.addContactListener([&](const std::vector<ContactReport>& contacts) {
        for (const ContactReport& c : contacts) {
            // Writes its mark only into an empty log. If a game notification had come first, the
            // mark would be missing and the first entry would be the ball's.
            if (s.log.empty()) s.log.push_back("listener");
            strongest = std::max(strongest, c.impulse);
            // Which side of the pair comes as a and which as b is left open, so either may be the
            // ball.
            EXPECT_TRUE(c.a->gameObject().name() == "ball" || c.b->gameObject().name() == "ball");
        }
    });
    s.simulate(1.5);
    ASSERT_GE(s.log.size(), 2u);
    EXPECT_EQ(s.log[0], "listener");
    EXPECT_EQ(s.log[1].rfind("ball:enter:floor", 0), 0u);
    // Landing at about 6 m/s with 4 kg takes an impulse of about 25 N s.
    EXPECT_GT(strongest, 15.0f);
}

TEST(PhysicsWorldTest, AKinematicContactListenerHearsExactlyTheContactsWithAKinematicBody) {
    PhysicsScene s;
    s.floor();
    GameObject& held = s.box("held", {0, 2, 0}, Vector3(1.0f), 1, true);
    // Falls on the kinematic box and gives the contacts that must pass the filter. The two bodies
    // at x = 5 stay clear of it and give contacts that must not.
    s.sphere("onHeld", {0, 4, 0});
    s.sphere("onFloor", {5, 2, 0});
    s.box("onBall", {5, 3.5f, 0});  // a dynamic pair as well as dynamic-on-static
    struct Heard {
        const Collider* a;
        const Collider* b;
        float impulse;
        // Compares the impulse exactly. That is meant: both listeners are given the same numbers
        // of the same step, so no tolerance is needed.
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> all, kinematic;
    s.world.addContactListener([&](const std::vector<ContactReport>& contacts) {
        for (const ContactReport& c : contacts) all.push_back({c.a, c.b, c.impulse});
    });
    s.world.addContactListener(
        [&](const std::vector<ContactReport>& contacts) {
            EXPECT_FALSE(contacts.empty());  // a step without such contacts does not call
            for (const ContactReport& c : contacts) kinematic.push_back({c.a, c.b, c.impulse});
        },
        ContactFilter::Kinematic);
    s.simulate(1.5);

    // The held box is the only kinematic body in the scene, so picking its contacts out of the
    // unfiltered list gives what the filtered listener should have heard.
    const Collider* heldCollider = held.getComponent<Collider>();
    std::vector<Heard> expected;
    for (const Heard& h : all)
        if (h.a == heldCollider || h.b == heldCollider) expected.push_back(h);
    // Two empty lists would also be equal, so this makes sure the comparison below has something
    // to compare.
    ASSERT_FALSE(expected.empty());
    EXPECT_GT(all.size(), expected.size());  // the floor and the two loose bodies were heard too
    EXPECT_EQ(kinematic, expected);          // the same contacts, in the same order, nothing else
}

TEST(PhysicsWorldTest, ReportCountsBodiesAndSleepers) {
    PhysicsScene s;
    s.floor();
    s.sphere("ball", {0, 0.5f, 0});
    s.box("kin", {3, 0.5f, 0}, Vector3(1.0f), 1, true);
    s.staticBox("zone", {6, 0, 0}, Vector3(1.0f), true);
    s.simulate(4.0);
    const auto r = s.app.report()["physics"];
    EXPECT_EQ(r["dynamic"], 1);
    EXPECT_EQ(r["kinematic"], 1);
    // The floor and the trigger zone: a trigger without a body counts as a static collider too.
    EXPECT_EQ(r["static"], 2);
    // The settled ball and the kinematic box that has not been moved both sleep, so the count is
    // not limited to dynamic bodies.
    EXPECT_EQ(r["sleeping"], 2);
    EXPECT_EQ(Physics::counts().dynamic, 1);
}

TEST(PhysicsWorldTest, ABodyWithoutCollidersStillFallsAndQueriesPassItBy) {
    PhysicsScene s;
    GameObject& bare = s.scene().createObject("bare");
    bare.addComponent<Rigidbody>();
    bare.transform().setPosition({0, 5, 0});  // moved before its first step
    RaycastHit hit;
    // The ray passes straight through the body's position. Without a collider there is no surface
    // to hit, though the body is simulated.
    EXPECT_FALSE(Physics::raycast({{0, 10, 0}, {0, -1, 0}}, hit));
    s.steps(10);
    EXPECT_LT(bare.transform().position().y, 5.0f);
    bare.transform().setPosition({0, 5, 0});
    // The query sphere is centred on the body itself and still finds nothing, as overlaps return
    // colliders, not bodies.
    EXPECT_TRUE(Physics::overlapSphere({0, 5, 0}, 1.0f).empty());
}

TEST(PhysicsWorldTest, SolverIterationsAreTheMostAnyBodyAsksFor) {
    PhysicsScene s;
    s.sphere("a", {0, 0, 0});
    s.steps(1);
    EXPECT_EQ(s.world.solverIterations(), Rigidbody::defaultSolverIterations);
    s.sphere("b", {3, 0, 0}).getComponent<Rigidbody>()->setSolverIterations(25);
    s.steps(1);
    // One number serves the whole world and the highest request wins, so the body that kept the
    // default is now solved with 25 iterations as well.
    EXPECT_EQ(s.world.solverIterations(), 25);
}

TEST(PhysicsWorldTest, ShapesTakeTheObjectsScaleAndConvexHullsWork) {
    PhysicsScene s;
    s.floor();
    GameObject& big = s.scene().createObject("big");
    big.transform().setLocalScale({2, 2, 2});
    big.transform().setPosition({0, 5, 0});
    big.addComponent<BoxCollider>(Vector3(1.0f));
    EXPECT_NEAR(big.getComponent<Collider>()->bounds().size().x, 2.0f, 1e-3f);

    GameObject& chunk = s.scene().createObject("chunk");
    chunk.transform().setPosition({4, 2, 0});
    chunk.addComponent<Rigidbody>();
    // Four points are the smallest hull accepted. The base lies at local y = 0, so the object's
    // origin rests at floor height, not half a height above it as with a centred box.
    chunk.addComponent<ConvexCollider>(
        std::vector<Vector3>{{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0, 0, 0.5f}, {0, 1, 0}});
    s.simulate(2.0);
    EXPECT_NEAR(chunk.transform().position().y, 0.0f, 0.05f);  // rests on its flat base (hull margin aside)

    Log::clear();
    GameObject& bad = s.scene().createObject("bad");
    bad.addComponent<ConvexCollider>();
    // A collider without a usable hull stays on its object but is kept out of the world, and the
    // reason is logged.
    EXPECT_FALSE(bad.getComponent<Collider>()->isInWorld());
    EXPECT_TRUE(Log::contains("fewer than 4 points", LogLevel::Error));
}

TEST(PhysicsWorldTest, CollidersOfOneSizeShareAShapeAndEverySizeKeepsItsOwn) {
    // Same-sized boxes and spheres share one Bullet shape: each must still have exactly its own
    // size, whatever axis or scale tells it from its neighbours, and a resize must not reach
    // the colliders that shared its old shape.
    struct Case {
        Vector3 size;  // box size, or radius in x for a sphere
        float scale;
        bool sphere;
        Vector3 world;  // the bounds' size in the world
    };
    // The first two are true twins. The others differ from a neighbour in only one respect: the
    // long axis, the scale, or box against sphere of equal bounds. A sphere of radius 0.5 at scale
    // 2 and one of radius 1 at scale 1 both measure 2 m.
    const std::vector<Case> cases = {
        {{1, 1, 1}, 1, false, {1, 1, 1}},   {{1, 1, 1}, 1, false, {1, 1, 1}},
        {{1, 1, 2}, 1, false, {1, 1, 2}},   {{2, 1, 1}, 1, false, {2, 1, 1}},
        {{1, 1, 1}, 2, false, {2, 2, 2}},   {{0.5f, 0, 0}, 1, true, {1, 1, 1}},
        {{0.5f, 0, 0}, 2, true, {2, 2, 2}}, {{1, 0, 0}, 1, true, {2, 2, 2}},
    };
    PhysicsScene s;
    s.floor();
    std::vector<Collider*> colliders;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        GameObject& o = s.scene().createObject("piece" + std::to_string(i));
        // Spaced 4 m apart so that the pieces, at most 2 m wide here, cannot touch and disturb
        // each other.
        o.transform().setPosition({static_cast<float>(i) * 4.0f, 3, 0});
        o.transform().setLocalScale(Vector3(c.scale));
        o.addComponent<Rigidbody>();
        if (c.sphere)
            colliders.push_back(&o.addComponent<SphereCollider>(c.size.x));
        else
            colliders.push_back(&o.addComponent<BoxCollider>(c.size));
    }
    s.steps(1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Vector3 size = colliders[i]->bounds().size();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], cases[i].world[k], 0.01f);
    }
    // The cast holds because the first case is a box. Its twin, the second case, had the same
    // shape and is the one that must keep its width of 1.
    static_cast<BoxCollider*>(colliders[0])->setSize({3, 1, 1});
    s.steps(1);
    EXPECT_NEAR(colliders[0]->bounds().size().x, 3.0f, 0.01f);
    EXPECT_NEAR(colliders[1]->bounds().size().x, 1.0f, 0.01f);
}

TEST(PhysicsWorldTest, ForEachColliderShowsEveryShapeInTheWorld) {
    PhysicsScene s;
    s.floor();
    s.sphere("ball", {0, 3, 0}, 0.75f);
    int boxes = 0, spheres = 0;
    Physics::forEachCollider([&](const ColliderView& v) {
        if (v.shape == ColliderShape::Box) {
            ++boxes;
            // The floor is 200 m wide, and a view gives half extents measured from the centre.
            EXPECT_NEAR(v.halfExtents.x, 100.0f, 1e-3f);
        } else {
            ++spheres;
            EXPECT_NEAR(v.radius, 0.75f, 1e-4f);
            // The matrix is indexed by column first. Column 3 holds the translation, so this is
            // the height of the sphere's centre.
            EXPECT_NEAR(v.world[3][1], 3.0f, 1e-4f);
        }
    });
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(spheres, 1);
}

TEST(PhysicsWorldTest, CopiesCarrySettingsAndEnterTheWorldOnTheirOwn) {
    PhysicsScene s;
    s.floor();
    Scene templates("templates", false);
    GameObject& proto = templates.createObject("proto");
    auto& rb = proto.addComponent<Rigidbody>();
    rb.setMass(5);
    proto.addComponent<SphereCollider>(0.5f);
    // An object in the template scene has its components but no body in the physics world, so it
    // can serve as a pattern without being simulated.
    EXPECT_FALSE(rb.isInWorld());
    proto.transform().setPosition({0, 3, 0});
    GameObject& copy = s.scene().instantiate(proto);
    auto* copyBody = copy.getComponent<Rigidbody>();
    // The copy enters the world as soon as it is made in the running scene, before a step has run.
    EXPECT_TRUE(copyBody->isInWorld());
    EXPECT_FLOAT_EQ(copyBody->mass(), 5.0f);
    // Copying must not pull the template's own body into the world.
    EXPECT_FALSE(rb.isInWorld());
    s.simulate(2.0);
    EXPECT_NEAR(copy.transform().position().y, 0.5f, 0.05f);
}

namespace {
// Runs one fixed scene from scratch and folds the final poses of all its objects into a single
// number. A difference in the last bit of one coordinate changes the values that go into it.
std::uint64_t pileHash() {
    PhysicsScene s;
    s.floor();
    // Five columns and six rows: the remainder picks the column and the whole-number division the
    // row. The pitch of 1.01 leaves a 1 cm gap, so the boxes start without overlap and settle.
    for (int i = 0; i < 30; ++i)
        s.box("b" + std::to_string(i),
              {static_cast<float>(i % 5) * 1.01f, 0.5f + static_cast<float>(i / 5) * 1.01f, 0});
    // A heavy, fast ball scatters the pile. Many contacts at once make the result sensitive to the
    // order in which they are solved.
    auto& ball = *s.sphere("ball", {-6, 2, 0}, 0.5f, 20.0f).getComponent<Rigidbody>();
    ball.setVelocity({15, 0, 0});
    s.simulate(3.0);
    std::uint64_t h = 1469598103934665603ull;
    // The order of the objects matters to the hash, so the scene must list them in the same order
    // in both runs.
    for (const auto& o : s.scene().objects()) {
        const Vector3 p = o->transform().position();
        const Quaternion q = o->transform().rotation();
        const float values[] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
        for (float v : values) {
            std::uint32_t bits;
            // Copies the raw bits, since comparing values would let 0.0 and -0.0 pass as equal.
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    }
    return h;
}
}  // namespace

TEST(PhysicsWorldTest, TheSamePileGivesBitIdenticalPositions) {
    const std::uint64_t first = pileHash();
    // The hash is compared with a second run, not with a stored number, so the test demands
    // repeatability and not one particular outcome.
    EXPECT_EQ(first, pileHash());
}

TEST(PhysicsWorldTest, ASceneLoadTakesItsBodiesOutAndKeepsPersistentOnes) {
    PhysicsScene s;
    SceneManager::registerScene("PhysicsEmpty", [](Scene&) {});
    s.floor();
    s.sphere("ball", {0, 3, 0});
    GameObject& keeper = s.sphere("keeper", {5, 3, 0});
    keeper.dontDestroyOnLoad();
    EXPECT_EQ(s.world.counts().dynamic, 2);
    SceneManager::loadScene("PhysicsEmpty");
    // The load is only asked for above. The counts are read after a frame, in which the old
    // scene's objects go.
    s.app.runFrame();
    EXPECT_EQ(s.world.counts().dynamic, 1);
    // The floor was the only static collider and goes with its scene, while the persistent ball is
    // still counted as dynamic.
    EXPECT_EQ(s.world.counts().staticColliders, 0);
    s.simulate(0.5);
    EXPECT_LT(keeper.transform().position().y, 3.0f);  // still simulated, falling with nothing below
}

TEST(PhysicsWorldTest, ChangingABodyKeepsItsOngoingContactsAndASwitchedOffBodyLeavesStaticColliders) {
    PhysicsScene s;
    GameObject& zone = s.staticBox("zone", {0, 0, 0}, Vector3(4.0f), true);
    Recorder& zoneLog = s.record(zone);
    GameObject& ball = s.scene().createObject("ball");
    auto& rb = ball.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    ball.addComponent<SphereCollider>(0.5f).setTrigger(true);
    auto& solid = ball.addComponent<BoxCollider>(Vector3(0.5f));
    s.steps(2);
    // Enters are reported per pair of colliders, not per body, and a trigger meeting another
    // trigger counts as well.
    EXPECT_EQ(zoneLog.triggerEnters.size(), 2u);  // the solid box and the trigger sphere
    solid.setCenter({0.1f, 0, 0});                // rebuilds the body
    rb.setMass(3);
    s.steps(2);
    // Still two: the rebuild must carry the ongoing pairs over. Had the body been treated as new,
    // both colliders would have entered again, making four.
    EXPECT_EQ(zoneLog.triggerEnters.size(), 2u);

    rb.setEnabled(false);
    EXPECT_EQ(solid.attachedRigidbody(), nullptr);
    // With its rigidbody off, the collider does not leave the world. It stays as a static one with
    // no body attached, until the body is enabled again and takes it back.
    EXPECT_TRUE(solid.isInWorld());
    EXPECT_EQ(s.world.counts().dynamic, 0);
    rb.setEnabled(true);
    EXPECT_EQ(solid.attachedRigidbody(), &rb);
    EXPECT_EQ(s.world.counts().dynamic, 1);
}

TEST(PhysicsWorldTest, IgnoredLayersPassThroughEachOtherWhileQueriesStillMeetThem) {
    PhysicsScene s;
    Physics::ignoreLayerCollision(5, 6);
    // Set as (5, 6) and asked as (6, 5): the rule holds for the pair in either order.
    EXPECT_FALSE(Physics::layersCollide(6, 5));
    EXPECT_TRUE(Physics::layersCollide(5, 5));
    s.floor();
    GameObject& slab = s.staticBox("slab", {0, 2, 0}, {4, 0.5f, 4});
    slab.setLayer(6);
    GameObject& zone = s.staticBox("zone", {0, 4, 0}, Vector3(1.0f), true);
    zone.setLayer(6);
    GameObject& shelf = s.staticBox("shelf", {0, 1, 0}, {4, 0.5f, 4});  // layer 0 until the ball is on it
    GameObject& ball = s.sphere("ball", {0, 6, 0}, 0.25f);
    ball.setLayer(5);
    Recorder& ballLog = s.record(ball);
    s.simulate(1.5);
    // Through the zone and the slab without a word, and onto the shelf.
    EXPECT_TRUE(ballLog.triggerEnters.empty());
    ASSERT_EQ(ballLog.collisions.size(), 1u);
    EXPECT_EQ(ballLog.collisions[0].gameObject, &shelf);
    // The shelf's top is at 1.25 and the ball's radius is 0.25, so it rests at 1.5.
    EXPECT_NEAR(ball.transform().position().y, 1.5f, 0.05f);
    // A layer changed at run time counts for the next fall.
    shelf.setLayer(6);
    ball.transform().setPosition({0, 6, 0});
    s.simulate(1.5);
    // With the shelf now ignored too, nothing but the floor is left to stop the ball, one radius
    // above zero.
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({{0, 10, 0}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.gameObject, &slab);  // rays and overlaps still meet layer 6 (triggers aside)
    // The query sphere lies around the slab's height and 1.5 m to the side, out of reach of the
    // shelf below and of the ball.
    EXPECT_EQ(Physics::overlapSphere({1.5f, 2, 0}, 0.3f).size(), 1u);

    Log::clear();
    Physics::ignoreLayerCollision(5, 32);
    EXPECT_TRUE(Log::contains("must be 0 to 31", LogLevel::Error));
    // Layers end at 31, one for each bit of a 32-bit mask. A number outside that range is refused
    // with an error, and the question about it is answered as for an ordinary pair.
    EXPECT_TRUE(Physics::layersCollide(5, 32));
}

// A body that passes through dynamic bodies flies through loose ones, its riding trigger
// included, and leaves a frozen one frozen; it still meets kinematic bodies and static colliders,
// and once switched back it strikes a loose body like any other.
TEST(PhysicsWorldTest, ABodyPassingThroughDynamicOnesMeetsOnlyWhatIsHeldInPlace) {
    PhysicsScene s;
    s.floor();
    GameObject& resting = s.box("resting", {0, 0.5f, 0}, Vector3(1.0f), 5);
    GameObject& loose = s.box("loose", {6, 0.5f, 0}, Vector3(1.0f), 5);
    GameObject& held = s.box("held", {12, 0.5f, 0}, Vector3(1.0f), 5, /*kinematic=*/true);
    s.simulate(1.0);  // the loose boxes come to rest and freeze
    ASSERT_TRUE(resting.getComponent<Rigidbody>()->isSleeping());

    GameObject& shot = s.scene().createObject("shot");
    shot.transform().setPosition({-4, 1.0f, 0});
    auto& body = shot.addComponent<Rigidbody>();
    body.setUseGravity(false);
    body.setPassesThroughDynamic(true);
    shot.addComponent<SphereCollider>(0.8f).setTrigger(true);
    shot.addComponent<BoxCollider>(Vector3(0.6f));
    Recorder& log = s.record(shot);
    body.setVelocity({10, 0, 0});
    s.simulate(1.6);  // past both loose boxes, up to the held one
    EXPECT_TRUE(resting.getComponent<Rigidbody>()->isSleeping()) << "a passing body wakes nothing";
    ASSERT_EQ(log.triggerEnters.size(), 1u);
    EXPECT_EQ(&log.triggerEnters[0]->gameObject(), &held);
    EXPECT_NEAR(loose.transform().position().x, 6.0f, 1e-3f);

    // Switched back: the same flight strikes the loose box.
    body.setPassesThroughDynamic(false);
    shot.transform().setPosition({2, 1.0f, 0});
    body.setVelocity({10, 0, 0});
    log.triggerEnters.clear();
    log.collisions.clear();
    s.simulate(0.5);
    ASSERT_FALSE(log.triggerEnters.empty());
    EXPECT_EQ(&log.triggerEnters[0]->gameObject(), &loose);
    ASSERT_FALSE(log.collisions.empty());
    EXPECT_EQ(log.collisions[0].gameObject, &loose);
}

TEST(PhysicsWorldTest, IgnoredLayersBelongToTheWorldThatIgnoredThem) {
    {
        PhysicsScene first;
        Physics::ignoreLayerCollision(5, 6);
        EXPECT_FALSE(Physics::layersCollide(5, 6));
    }
    EXPECT_TRUE(Physics::layersCollide(5, 6));  // no world: nothing is ignored
    Log::clear();
    Physics::ignoreLayerCollision(5, 6);
    EXPECT_TRUE(Log::contains("no physics world is running", LogLevel::Error));
    PhysicsScene second;
    // The new world starts with no ignored layers. It takes over neither the rule of the first
    // world nor the call that was refused while none was running.
    EXPECT_TRUE(Physics::layersCollide(5, 6));
}
