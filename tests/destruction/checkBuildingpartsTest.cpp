// checkBuildingparts switches its object's box collider off at the first thing that enters its
// trigger, and later entries change nothing.
#include "destruction/checkBuildingparts.h"

#include <gtest/gtest.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsFixture.h"

using namespace platform;

TEST(checkBuildingpartsTest, TheFirstEntrySwitchesTheBoxColliderOff) {
    physics_test::PhysicsScene s;
    GameObject& part = s.staticBox("part", {0, 0, 0}, Vector3(2), true);
    part.addComponent<topple::checkBuildingparts>();
    auto* box = part.getComponent<BoxCollider>();
    s.steps(2);
    EXPECT_TRUE(box->enabled()) << "nothing has entered yet";
    s.sphere("ball", {0, 3, 0}, 0.3f, 5);
    s.simulate(1.0);
    EXPECT_FALSE(box->enabled());
}
