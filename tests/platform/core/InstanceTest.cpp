// Published instances: the newest component to start is the one found, one that goes leaves
// null behind (or the newer one), and a new application starts with none.
#include "platform/core/Instance.h"

#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/core/SceneManager.h"

using namespace platform;

namespace {
class Published : public Cloneable<Published> {
  public:
    static Instance<Published> instance;
    ~Published() override { instance.withdraw(*this); }
    void start() override { instance.publish(*this); }
};
Instance<Published> Published::instance;
}  // namespace

TEST(Instance, TheNewestToStartIsFoundAndOneThatGoesLeavesNoDanglingPointer) {
    EXPECT_EQ(Published::instance.get(), nullptr);  // no application
    {
        Application app;
        SceneManager::registerScene("Two", [](Scene& s) {
            s.createObject("a").addComponent<Published>();
            s.createObject("b").addComponent<Published>();
        });
        SceneManager::registerScene("Empty", [](Scene&) {});
        ASSERT_TRUE(app.start("Two"));
        app.runFrame();
        Published* b = SceneManager::find("b")->getComponent<Published>();
        EXPECT_EQ(Published::instance.get(), b);

        // The older one going leaves the newer one published.
        SceneManager::destroy(*SceneManager::find("a"));
        app.runFrame();
        EXPECT_EQ(Published::instance.get(), b);

        SceneManager::loadScene("Empty");
        app.runFrame();
        EXPECT_EQ(Published::instance.get(), nullptr);
        EXPECT_FALSE(Published::instance);

        SceneManager::loadScene("Two");
        app.runFrames(2);  // the load, then the starts
        ASSERT_NE(Published::instance.get(), nullptr);
    }
    // The application that held it is gone: a new one starts with none.
    Application next;
    EXPECT_EQ(Published::instance.get(), nullptr);
}
