// buildingintopieces: a building held as one kinematic trigger body turns into a falling solid
// when a fired ball enters it, and not for anything else; the checks on the layer volume explode
// it under their own counts and say so when there is no volume.
#include "destruction/buildingintopieces.h"

#include <gtest/gtest.h>

#include "destruction/layerCheck.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/physics/Rigidbody.h"

using namespace platform;

namespace {
// Borrowed pointers into a PhysicsScene, usable only while that scene lives. The building counts
// as exploded only when its body is no longer kinematic and its collider no longer a trigger; one
// change alone reads as false.
struct Building {
    GameObject* object;
    topple::buildingintopieces* component;
    bool exploded() const {
        return !object->getComponent<Rigidbody>()->isKinematic() &&
               !object->getComponent<BoxCollider>()->isTrigger();
    }
};
Building building(physics_test::PhysicsScene& s) {
    GameObject& o = s.box("building", {0, 3, 0}, Vector3(2, 6, 2), 200, true);
    // As a trigger the box lets the ball enter instead of bouncing off, so an entry is what the
    // component gets to react to.
    o.getComponent<BoxCollider>()->setTrigger(true);
    return {&o, &o.addComponent<topple::buildingintopieces>()};
}
}  // namespace

TEST(buildingintopiecesTest, AFiredBallEnteringMakesItASolidFallingBodyAndNothingElseDoes) {
    for (const char* tag : {"ballhit", "Untagged", "Bullet"}) {
        SCOPED_TRACE(tag);
        physics_test::PhysicsScene s;
        s.floor();
        Building b = building(s);
        GameObject& ball = s.sphere("ball", {-4, 3, 0}, 0.4f, 50);
        ball.setTag(tag);
        // From x = -4 the ball, radius 0.4, meets the face at x = -1 after 2.6 m, about 0.22 s at
        // 12 m/s, well inside the 0.6 s simulated.
        ball.getComponent<Rigidbody>()->setVelocity({12, 0, 0});
        s.simulate(0.6);
        EXPECT_EQ(b.exploded(), std::string(tag) == "ballhit");
    }
}

TEST(buildingintopiecesTest, TheVolumeChecksExplodeUnderTheirCountsAndNeedAVolume) {
    struct Case {
        const char* check;
        int collected;
        bool explodes;
    };
    // Each pair straddles a limit: 1 against 2 entries, 8 against 9.
    const Case cases[] = {{"CheckForFullBuildingDestroy", 1, true},
                          {"CheckForFullBuildingDestroy", 2, false},
                          {"destroyallbuilding", 8, true},
                          {"destroyallbuilding", 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.check) + " with " + std::to_string(c.collected));
        physics_test::PhysicsScene s;
        Building b = building(s);
        // Stands 20 m off, so the building cannot enter it and alter the count set below.
        GameObject& volume = s.staticBox("volume", {20, 0, 0}, Vector3(1), true);
        auto& check = volume.addComponent<topple::layerCheck>();
        s.steps(1);
        Collider* any = volume.getComponent<Collider>();
        // One collider repeated is enough, as the expected results depend on the list's length.
        check.triggeredObjects.assign(static_cast<std::size_t>(c.collected), any);
        b.component->invoke(c.check, 0);
        // The check was invoked by name with zero delay, so steps must run before its result is
        // read.
        s.steps(2);
        EXPECT_EQ(b.exploded(), c.explodes);
        if (std::string(c.check) == "CheckForFullBuildingDestroy") {
            // Expected for both counts, so the list is emptied even when nothing explodes.
            EXPECT_TRUE(check.triggeredObjects.empty());
        }
    }
    physics_test::PhysicsScene s;
    Building b = building(s);
    // Drops earlier messages, so the errors found below come from these two calls.
    Log::clear();
    b.component->CheckForFullBuildingDestroy();
    b.component->destroyallbuilding();
    EXPECT_TRUE(
        Log::contains("CheckForFullBuildingDestroy: no layerCheck volume in the scene", LogLevel::Error));
    EXPECT_TRUE(Log::contains("destroyallbuilding: no layerCheck volume in the scene", LogLevel::Error));
    EXPECT_FALSE(b.exploded());
}
