// The lifecycle of a component: awake, enable, start and update in order, none of them for a
// disabled one.
#include <gtest/gtest.h>

#include "platform/core/CoreFixture.h"

using namespace platform;
using core_test::CoreTest;
using core_test::events;
using core_test::Recorder;

TEST_F(CoreTest, LifecycleOrderAndDisabledComponentsGetNoUpdate) {
    ASSERT_TRUE(app.start("A"));
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:enable"}));  // awake when loaded, start waits
    app.runFrame();
    EXPECT_EQ(events.back(), "a:start");
    EXPECT_EQ(a->updates, 1);
    a->setEnabled(false);
    app.runFrames(3);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(events.back(), "a:disable");
    a->setEnabled(true);
    app.runFrame();
    EXPECT_EQ(a->updates, 2);
    // An inactive object gets nothing.
    a->gameObject().setActive(false);
    app.runFrames(2);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(SceneManager::find("a"), nullptr);  // find skips inactive objects
    EXPECT_EQ(SceneManager::activeScene().findObjectOfType<Recorder>(), nullptr);
}
