// layerCheck gathers each collider of the collected layer that stays in its volume once, switches
// itself off 0.01 s after a new one, and keeps gathering while off.
#include "destruction/layerCheck.h"

#include <gtest/gtest.h>

#include "platform/physics/PhysicsFixture.h"

using namespace platform;

TEST(layerCheckTest, CollectsEachColliderOfItsLayerOnceAndGoesOnWhileSwitchedOff) {
    physics_test::PhysicsScene s;
    s.floor();
    GameObject& volume = s.staticBox("volume", {0, 2, 0}, Vector3(10, 4, 10), true);
    auto& check = volume.addComponent<topple::layerCheck>();
    GameObject& first = s.box("first", {-2, 0.5f, 0});
    first.setLayer(topple::layerCheck::collectedLayer);
    s.box("other layer", {2, 0.5f, 0});
    s.steps(3);
    EXPECT_EQ(topple::layerCheck::instance.get(), &check);
    ASSERT_EQ(check.triggeredObjects.size(), 1u);  // once, though it stays in every step
    EXPECT_EQ(&check.triggeredObjects[0]->gameObject(), &first);

    s.simulate(0.05);
    EXPECT_FALSE(check.enabled()) << "falsedestroy switches the volume off";
    GameObject& later = s.box("later", {0, 0.5f, 2});
    later.setLayer(topple::layerCheck::collectedLayer);
    s.steps(3);
    EXPECT_EQ(check.triggeredObjects.size(), 2u) << "a switched-off volume still hears its triggers";
}
