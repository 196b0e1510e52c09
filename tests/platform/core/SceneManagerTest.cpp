// Scenes by name: loads wait for the end of the frame and run in order, an unknown name is one
// error line, and persistent objects survive loads.
#include <gtest/gtest.h>

#include "platform/core/CoreFixture.h"

using namespace platform;
using core_test::CoreTest;
using core_test::events;
using core_test::Recorder;

TEST_F(CoreTest, SceneLoadsWaitForTheEndOfTheFrameAndRunInOrder) {
    ASSERT_TRUE(app.start("A"));
    app.runFrame();
    SceneManager::loadScene("B");
    SceneManager::loadScene("C");
    EXPECT_EQ(SceneManager::activeScene().name(), "A");  // nothing happens before the frame ends
    app.runFrame();
    EXPECT_EQ(SceneManager::activeScene().name(), "C");
    EXPECT_EQ(app.loadedScenes(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_NE(SceneManager::find("c"), nullptr);
    EXPECT_EQ(SceneManager::find("a"), nullptr);
}

TEST_F(CoreTest, UnknownSceneIsAnErrorLineNotALoad) {
    ASSERT_TRUE(app.start("A"));
    SceneManager::loadScene("Nowhere");
    app.runFrame();
    EXPECT_EQ(SceneManager::activeScene().name(), "A");
    EXPECT_TRUE(Log::contains("Nowhere", LogLevel::Error));
}

TEST_F(CoreTest, PersistentObjectsSurviveSceneLoads) {
    ASSERT_TRUE(app.start("A"));
    GameObject& keeper = SceneManager::createObject("AdManager");
    auto& rec = keeper.addComponent<Recorder>("keep");
    GameObject& child = SceneManager::createObject("child", &keeper.transform());
    keeper.dontDestroyOnLoad();
    SceneManager::loadScene("B");
    app.runFrame();
    app.runFrame();
    EXPECT_EQ(SceneManager::find("AdManager"), &keeper);
    EXPECT_EQ(keeper.transform().child(0), &child.transform());
    EXPECT_GT(rec.updates, 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "keep:destroy"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "a:destroy"), 1);
}
