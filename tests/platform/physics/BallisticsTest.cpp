// Launch arithmetic: a velocity through a target reaches it in the given time, and an offset
// with no horizontal part has no direction.
#include "platform/physics/Ballistics.h"

#include <gtest/gtest.h>

using platform::Ballistics;
using platform::Vector3;

TEST(BallisticsTest, AVelocityThroughATargetReachesItInTheGivenTime) {
    const Vector3 origin(-26.8f, 1, -127.9f);
    for (const Vector3 offset : {Vector3(30, 10, 0), Vector3(3, -4, 4), Vector3(0, 7, 0)})
        for (const float time : {0.5f, 1.0f, 3.0f}) {
            const Vector3 v = Ballistics::velocityThrough(origin + offset, origin, time, 9.81f);
            const Vector3 at = origin + v * time + Vector3(0, -9.81f * 0.5f * time * time, 0);
            EXPECT_NEAR(glm::length(at - (origin + offset)), 0, 1e-3f) << time;
        }
}

TEST(BallisticsTest, TheHorizontalPartHasADirectionOnlyBeyondItsThreshold) {
    const auto h = Ballistics::horizontal({3, 5, 4});
    EXPECT_FLOAT_EQ(h.distance, 5);
    EXPECT_FLOAT_EQ(h.direction.x, 0.6f);
    EXPECT_FLOAT_EQ(h.direction.z, 0.8f);
    EXPECT_EQ(h.direction.y, 0);
    const auto up = Ballistics::horizontal({0.000005f, 9, 0});
    EXPECT_EQ(up.direction, Vector3(0.0f));
    EXPECT_EQ(Ballistics::horizontal({0.5f, 0, 0}, 1.0f).direction, Vector3(0.0f));
}
