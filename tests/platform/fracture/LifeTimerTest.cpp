// The life timer counts game time from its start and removes its object once past its lifetime.
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/fracture/LifeTimer.h"
#include "platform/physics/PhysicsFixture.h"

using namespace platform;

TEST(LifeTimer, RemovesItsObjectAfterItsLifetimeInGameSecondsAndNotBefore) {
    physics_test::PhysicsScene s;
    Time::setTimeScale(2.0f);
    GameObject& thrown = s.sphere("thrown", {0, 50, 0});
    thrown.addComponent<LifeTimer>().lifetime = 1.0f;
    s.app.runFrame();  // starts the timer
    const double started = Time::timeAsDouble();
    GameObject& copy = s.scene().instantiate(thrown);
    copy.setName("copy");
    EXPECT_FLOAT_EQ(copy.getComponent<LifeTimer>()->lifetime, 1.0f);

    s.app.runRealSeconds(0.45);  // 0.9 s of game time
    EXPECT_NE(s.scene().find("thrown"), nullptr);
    // Every frame up to the lifetime keeps it; the first frame past it removes it.
    for (s.app.runFrame(); Time::timeAsDouble() - started <= 1.0; s.app.runFrame())
        ASSERT_NE(s.scene().find("thrown"), nullptr) << Time::timeAsDouble() - started;
    EXPECT_EQ(s.scene().find("thrown"), nullptr);
    // The copy started a frame later and goes a frame later.
    EXPECT_NE(s.scene().find("copy"), nullptr);
    s.app.runFrame();
    EXPECT_EQ(s.scene().find("copy"), nullptr);
    EXPECT_EQ(s.world.counts().dynamic, 0);
}
