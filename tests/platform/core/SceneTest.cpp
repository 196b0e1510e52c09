// What a scene holds: finds by type that follow every change, copies of trees, destruction at
// the end of the frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/CoreFixture.h"

using namespace platform;
using core_test::CoreTest;
using core_test::events;
using core_test::Recorder;

TEST_F(CoreTest, FindByTypeFindsDisabledComponents) {
    ASSERT_TRUE(app.start("A"));
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    a->setEnabled(false);
    EXPECT_EQ(SceneManager::findObjectOfType<Recorder>(), a);
}

// Find by type answers from a list kept between calls: every kind of change must reach it.

TEST_F(CoreTest, FindByTypeFollowsEveryChangeOfObjectsComponentsAndActivity) {
    struct Marker : Cloneable<Marker> {};
    ASSERT_TRUE(app.start("A"));
    Scene& scene = SceneManager::activeScene();
    auto labels = [](const Scene& s) {
        std::vector<std::string> out;
        for (const Recorder* r : s.findObjectsOfType<Recorder>()) out.push_back(r->label);
        const Recorder* first = s.findObjectOfType<Recorder>();
        EXPECT_EQ(first ? first->label : "", out.empty() ? "" : out.front());
        return out;
    };
    using L = std::vector<std::string>;
    GameObject& a = *SceneManager::find("a");
    EXPECT_EQ(labels(scene), L{"a"});
    GameObject& b = scene.createObject("b");
    b.addComponent<Recorder>("b");
    EXPECT_EQ(labels(scene), (L{"a", "b"}));
    a.addComponent<Recorder>("a2");  // an older object's new component comes in load order
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b"}));
    GameObject& box = scene.createObject("box");
    GameObject& c = scene.createObject("c", &box.transform());
    c.addComponent<Recorder>("c");
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b", "c"}));
    box.setActive(false);
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b"}));
    b.transform().setParent(&box.transform());
    EXPECT_EQ(labels(scene), (L{"a", "a2"}));
    box.setActive(true);
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b", "c"}));
    scene.instantiate(box);
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b", "c", "c", "b"}));
    SceneManager::destroy(a);
    EXPECT_EQ(labels(scene), (L{"b", "c", "c", "b"}));
    app.runFrame();
    EXPECT_EQ(labels(scene), (L{"b", "c", "c", "b"}));

    // Under a parent in another scene, an object still counts in its own scene, while active.
    GameObject& keeper = scene.createObject("keeper");
    keeper.addComponent<Marker>();
    keeper.dontDestroyOnLoad();
    Scene& persistent = SceneManager::persistentScene();
    EXPECT_EQ(scene.findObjectsOfType<Marker>().size(), 0u);
    EXPECT_EQ(persistent.findObjectsOfType<Marker>().size(), 1u);
    c.transform().setParent(&keeper.transform());
    keeper.setActive(false);
    EXPECT_EQ(labels(scene), (L{"b", "c", "b"}));
    EXPECT_EQ(persistent.findObjectOfType<Marker>(), nullptr);
}

TEST_F(CoreTest, InstantiateCopiesATreeUnderAParentWithItsLocalPlacement) {
    ASSERT_TRUE(app.start("A"));
    Scene& scene = SceneManager::activeScene();
    GameObject& original = scene.createObject("tpl");
    original.setActive(false);
    original.transform().setLocalPosition({1, 2, 3});
    original.setTag("ballhit");
    scene.createObject("part", &original.transform()).addComponent<Recorder>("part");
    GameObject& anchor = scene.createObject("anchor");
    anchor.transform().setPosition({10, 0, 0});
    events.clear();
    GameObject& copy = scene.instantiate(original, &anchor.transform());
    EXPECT_TRUE(events.empty());  // inactive copy: nothing awakes yet
    copy.setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"part:awake", "part:enable"}));
    EXPECT_EQ(copy.transform().position(), Vector3(11, 2, 3));
    EXPECT_EQ(copy.tag(), "ballhit");
    ASSERT_EQ(copy.transform().childCount(), 1);
    EXPECT_EQ(copy.transform().child(0)->gameObject().name(), "part");
    EXPECT_EQ(copy.transform().find("part"), copy.transform().child(0));
}

TEST_F(CoreTest, DestroyIsDeferredToTheEndOfTheFrame) {
    ASSERT_TRUE(app.start("A"));
    GameObject* a = SceneManager::find("a");
    SceneManager::destroy(*a);
    EXPECT_EQ(SceneManager::find("a"), nullptr);
    app.runFrame();
    EXPECT_EQ(events.back(), "a:destroy");
    EXPECT_TRUE(SceneManager::activeScene().objects().empty());
}

// An object keeps getComponent's answer for each type: a component added later, a copy's own
// components and a component its destructors already took away must never be answered from it.
TEST_F(CoreTest, GetComponentFollowsAddedComponentsCopiesAndDestruction) {
    struct Base : Cloneable<Base> {};
    struct Derived : Cloneable<Derived, Base> {};
    // Looks, as it goes, for the Base that went before it.
    struct Looker : Cloneable<Looker> {
        bool* sawBase = nullptr;
        ~Looker() override {
            if (sawBase) *sawBase = gameObject().getComponent<Base>() != nullptr;
        }
    };
    ASSERT_TRUE(app.start("A"));
    Scene& scene = SceneManager::activeScene();
    GameObject& o = scene.createObject("o");
    EXPECT_EQ(o.getComponent<Base>(), nullptr);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    Derived& d = o.addComponent<Derived>();
    EXPECT_EQ(o.getComponent<Base>(), &d);
    EXPECT_EQ(o.getComponent<Derived>(), &d);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr);
    Recorder& r = o.addComponent<Recorder>("o");
    EXPECT_EQ(o.getComponent<Recorder>(), &r);
    EXPECT_EQ(o.getComponent<Base>(), &d);  // still the first one

    GameObject& copy = scene.instantiate(o);
    ASSERT_EQ(copy.components().size(), 2u);
    EXPECT_EQ(copy.getComponent<Base>(), copy.components()[0].get());
    EXPECT_EQ(copy.getComponent<Recorder>(), copy.components()[1].get());

    bool sawBase = true;
    o.addComponent<Looker>().sawBase = &sawBase;
    EXPECT_EQ(o.getComponent<Base>(), &d);
    SceneManager::destroy(o);
    app.runFrame();
    EXPECT_FALSE(sawBase);
}

// activeInHierarchy keeps its answer between changes: each activity or parent change must reach
// it, in whichever object and scene of the run it happens.
TEST_F(CoreTest, ActiveInHierarchyFollowsEveryActivityAndParentChange) {
    ASSERT_TRUE(app.start("A"));
    Scene& scene = SceneManager::activeScene();
    GameObject& box = scene.createObject("box");
    GameObject& mid = scene.createObject("mid", &box.transform());
    GameObject& leaf = scene.createObject("leaf", &mid.transform());
    GameObject& off = scene.createObject("off");
    off.setActive(false);
    EXPECT_TRUE(leaf.activeInHierarchy());
    box.setActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    box.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    mid.transform().setParent(&off.transform());
    EXPECT_FALSE(leaf.activeInHierarchy());
    GameObject& copy = scene.instantiate(mid);  // a root copy of an inactive-looking branch
    EXPECT_TRUE(copy.transform().child(0)->gameObject().activeInHierarchy());
    mid.transform().setParent(nullptr);
    EXPECT_TRUE(leaf.activeInHierarchy());

    GameObject& keeper = scene.createObject("keeper");
    keeper.dontDestroyOnLoad();
    mid.transform().setParent(&keeper.transform());
    EXPECT_TRUE(leaf.activeInHierarchy());
    keeper.setActive(false);  // a change in the persistent scene
    EXPECT_FALSE(leaf.activeInHierarchy());
}

// Scenes made outside any run count their changes each on its own: a parent in another one still
// decides.
TEST(SceneOutsideARun, ActiveInHierarchyFollowsAParentInAnotherScene) {
    Scene a("a", false), b("b", false);
    GameObject& parent = a.createObject("parent");
    GameObject& child = b.createObject("child", &parent.transform());
    EXPECT_TRUE(child.activeInHierarchy());
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
}
