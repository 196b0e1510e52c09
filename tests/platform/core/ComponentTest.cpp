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

// The frame passes pass over objects whose components have no start, update or onInterface of
// their own: one from a class in between, one added later or one on a copy must still run.
TEST_F(CoreTest, FramePassesReachEveryComponentWithAFrameCallOfItsOwn) {
    struct Quiet : Cloneable<Quiet> {};
    struct Counts : Cloneable<Counts> {
        int* updates = nullptr;
        void update() override { ++*updates; }
    };
    struct Inherits : Cloneable<Inherits, Counts> {};
    struct Draws : Cloneable<Draws> {
        int* draws = nullptr;
        void onInterface() override { ++*draws; }
    };
    ASSERT_TRUE(app.start("A"));
    Scene& scene = SceneManager::activeScene();
    int updates = 0, draws = 0;
    GameObject& quiet = scene.createObject("quiet");
    quiet.addComponent<Quiet>();
    scene.createObject("inherits").addComponent<Inherits>().updates = &updates;
    quiet.addComponent<Draws>().draws = &draws;
    app.runFrame();  // starts
    app.runFrame();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(draws, 2);
    GameObject& late = scene.createObject("late");
    late.addComponent<Quiet>();
    app.runFrame();
    late.addComponent<Counts>().updates = &updates;
    scene.instantiate(quiet);
    updates = draws = 0;
    app.runFrames(2);
    EXPECT_EQ(updates, 4);  // inherits and late, twice
    EXPECT_EQ(draws, 4);    // quiet and its copy, twice
}
