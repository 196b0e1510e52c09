// World placement through the parent chain: position, rotation, scale and look-at.
#include <gtest/gtest.h>

#include "platform/core/CoreFixture.h"

using namespace platform;
using core_test::CoreTest;
using core_test::events;
using core_test::Recorder;

TEST(TransformTest, WorldPlacementFollowsTheParent) {
    Application app;
    Scene& s = SceneManager::activeScene();
    GameObject& parent = s.createObject("p");
    GameObject& child = s.createObject("c", &parent.transform());
    child.transform().setLocalPosition({0, 0, 1});
    parent.transform().setPosition({5, 0, 0});
    parent.transform().rotate({0, 90, 0});
    // A quarter turn about y carries the local offset (0, 0, 1) to (1, 0, 0), so the child stands
    // at 5 + 1 = 6 in x.
    const Vector3 p = child.transform().position();
    EXPECT_NEAR(p.x, 6, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    child.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(child.transform().position()), 0, 1e-5);
    // Scaling the parent doubles the child's offset from it.
    parent.transform().setLocalScale({2, 2, 2});
    // At the world origin the child was 5 short of its parent in x. Doubled, that offset is -10,
    // and 5 - 10 = -5.
    EXPECT_NEAR(child.transform().position().x, -5, 1e-4);
    const Vector3 target(0, 10, 0);
    child.transform().lookAt(target);
    const Vector3 toTarget = glm::normalize(target - child.transform().position());
    // Both vectors have unit length, so their dot product reaches 1 only when forward points
    // straight at the target.
    EXPECT_NEAR(glm::dot(child.transform().forward(), toTarget), 1, 1e-4);
}
