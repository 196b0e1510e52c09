// Engine rules the game relies on: scene loads, persistence, lifecycle, delayed calls and routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

using namespace platform;

namespace {
// One list for all recorders, so the order of events between different objects can be checked too.
// SetUp empties it for each test.
std::vector<std::string> events;

// Records its lifecycle and offers one method for delayed calls.
class Recorder : public Cloneable<Recorder> {
  public:
    explicit Recorder(std::string label = "r") : label(std::move(label)) {
        // Delayed calls find their method by this name, so invoke("ping") depends on the
        // registration here.
        registerMethod("ping", &Recorder::ping);
    }
    void awake() override { events.push_back(label + ":awake"); }
    void onEnable() override { events.push_back(label + ":enable"); }
    void start() override { events.push_back(label + ":start"); }
    // Updates are counted but not added to the events, so events.back() still shows the last
    // lifecycle step after many frames.
    void update() override { ++updates; }
    void onDisable() override { events.push_back(label + ":disable"); }
    void onDestroy() override { events.push_back(label + ":destroy"); }
    void ping() {
        // The game time follows the name, so a test that looks for pings has to match the start of
        // the string.
        events.push_back(label + ":ping@" + std::to_string(Time::time()));
        pingTimes.push_back(Time::time());
    }
    std::string label;
    int updates = 0;
    std::vector<float> pingTimes;
};

class CoreTest : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, and the app member is constructed before this
    // runs, so the scenes are registered while an application exists.
    void SetUp() override {
        events.clear();
        Log::clear();
        // Each scene holds one object, named after the scene in lower case, so finding "a", "b" or
        // "c" tells which scene is in place.
        SceneManager::registerScene("A", [](Scene& s) { s.createObject("a").addComponent<Recorder>("a"); });
        SceneManager::registerScene("B", [](Scene& s) { s.createObject("b").addComponent<Recorder>("b"); });
        SceneManager::registerScene("C", [](Scene& s) { s.createObject("c").addComponent<Recorder>("c"); });
    }
    Application app;
};
}  // namespace

TEST_F(CoreTest, SceneLoadsWaitForTheEndOfTheFrameAndRunInOrder) {
    ASSERT_TRUE(app.start("A"));
    app.runFrame();
    SceneManager::loadScene("B");
    // Both requests are made in the same frame. The second does not cancel the first: B is loaded
    // and then replaced by C when the frame ends.
    SceneManager::loadScene("C");
    EXPECT_EQ(SceneManager::activeScene().name(), "A");  // nothing happens before the frame ends
    app.runFrame();
    EXPECT_EQ(SceneManager::activeScene().name(), "C");
    // This is the history of loads, including the scene the application started with, and is what
    // proves that B was loaded in between.
    EXPECT_EQ(app.loadedScenes(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_NE(SceneManager::find("c"), nullptr);
    EXPECT_EQ(SceneManager::find("a"), nullptr);
}

TEST_F(CoreTest, UnknownSceneIsAnErrorLineNotALoad) {
    ASSERT_TRUE(app.start("A"));
    SceneManager::loadScene("Nowhere");
    // The request is dealt with at the end of the frame, so one must run before checking that A
    // stayed active.
    app.runFrame();
    EXPECT_EQ(SceneManager::activeScene().name(), "A");
    EXPECT_TRUE(Log::contains("Nowhere", LogLevel::Error));
}

TEST_F(CoreTest, PersistentObjectsSurviveSceneLoads) {
    ASSERT_TRUE(app.start("A"));
    GameObject& keeper = SceneManager::createObject("AdManager");
    auto& rec = keeper.addComponent<Recorder>("keep");
    GameObject& child = SceneManager::createObject("child", &keeper.transform());
    // Called on the parent only. The child comes along, as the check of child(0) after the load
    // shows.
    keeper.dontDestroyOnLoad();
    SceneManager::loadScene("B");
    app.runFrame();
    app.runFrame();
    EXPECT_EQ(SceneManager::find("AdManager"), &keeper);
    EXPECT_EQ(keeper.transform().child(0), &child.transform());
    EXPECT_GT(rec.updates, 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "keep:destroy"), 0);
    // Shows that the load really tore scene A down, so the keeper's survival is not just a load
    // that never happened.
    EXPECT_EQ(std::count(events.begin(), events.end(), "a:destroy"), 1);
}

TEST_F(CoreTest, LifecycleOrderAndDisabledComponentsGetNoUpdate) {
    ASSERT_TRUE(app.start("A"));
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:enable"}));  // awake when loaded, start waits
    app.runFrame();
    // The first frame runs both start and update. Start is still the last event, because update
    // only adds to the counter.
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

TEST_F(CoreTest, FindByTypeFindsDisabledComponents) {
    ASSERT_TRUE(app.start("A"));
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    // Being disabled hides a component from updates but not from searches. Only an inactive object
    // is left out of those.
    a->setEnabled(false);
    EXPECT_EQ(SceneManager::findObjectOfType<Recorder>(), a);
}

// Find by type answers from a list kept between calls: every kind of change must reach it.
TEST_F(CoreTest, FindByTypeFollowsEveryChangeOfObjectsComponentsAndActivity) {
    // A second type, used to follow the persistent scene without disturbing the Recorder lists.
    struct Marker : Cloneable<Marker> {};
    ASSERT_TRUE(app.start("A"));
    Scene& scene = SceneManager::activeScene();
    // Each call also checks that the single search returns the first entry of the full list, or
    // null when the list is empty, so both searches are tested after every change.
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
    // The object c stays active itself but sits under box, so an inactive parent is enough to hide
    // it.
    box.setActive(false);
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b"}));
    // Moving an active object under an inactive parent hides it as well, without any setActive
    // call on b.
    b.transform().setParent(&box.transform());
    EXPECT_EQ(labels(scene), (L{"a", "a2"}));
    // Both children return, and b still comes before c although c was attached to box first: the
    // order follows the objects' creation, not their place in the tree.
    box.setActive(true);
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b", "c"}));
    // The copies go to the end of the list in the order of box's children, c and then b, and keep
    // the labels of their originals.
    scene.instantiate(box);
    EXPECT_EQ(labels(scene), (L{"a", "a2", "b", "c", "c", "b"}));
    // Both recorders on a leave the search at once. The frame that follows carries out the
    // destruction and must not change the answer again.
    SceneManager::destroy(a);
    EXPECT_EQ(labels(scene), (L{"b", "c", "c", "b"}));
    app.runFrame();
    EXPECT_EQ(labels(scene), (L{"b", "c", "c", "b"}));

    // Under a parent in another scene, an object still counts in its own scene, while active.
    GameObject& keeper = scene.createObject("keeper");
    keeper.addComponent<Marker>();
    // This moves keeper to the persistent scene, so its Marker is found there and no longer in the
    // scene that created it.
    keeper.dontDestroyOnLoad();
    Scene& persistent = SceneManager::persistentScene();
    EXPECT_EQ(scene.findObjectsOfType<Marker>().size(), 0u);
    EXPECT_EQ(persistent.findObjectsOfType<Marker>().size(), 1u);
    c.transform().setParent(&keeper.transform());
    keeper.setActive(false);
    // The original c still belongs to this scene but is hidden by its inactive parent. What is
    // left is b and the two copies, c and b.
    EXPECT_EQ(labels(scene), (L{"b", "c", "b"}));
    EXPECT_EQ(persistent.findObjectOfType<Marker>(), nullptr);
}

TEST_F(CoreTest, DelayedCallsCountGameTimeUnderTimeScale) {
    ASSERT_TRUE(app.start("A"));
    Time::setTimeScale(1.15f);
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    const float t0 = Time::time();
    a->invoke("ping", 1.5f);
    // 1.5 game seconds at 1.15 is 1.304 real seconds: not yet at 1.25 s, done by 1.35 s.
    app.runRealSeconds(1.25);
    // 1.25 real seconds give 1.4375 game seconds, just short of 1.5. The next 0.1 s brings the
    // total to 1.5525 and the call falls due.
    EXPECT_TRUE(a->pingTimes.empty());
    EXPECT_TRUE(a->isInvoking("ping"));
    app.runRealSeconds(0.1);
    ASSERT_EQ(a->pingTimes.size(), 1u);
    EXPECT_GE(a->pingTimes[0] - t0, 1.5f);
    // A call can fire only on a frame, so it may be late by up to one scaled step, 1.15 / 60 or
    // about 0.019 s. The last term allows for float rounding.
    EXPECT_LT(a->pingTimes[0] - t0, 1.5f + 1.15f / 60.0f + 1e-4f);
}

TEST_F(CoreTest, UnknownMethodNameIsAnErrorLineNeverACrash) {
    ASSERT_TRUE(app.start("A"));
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    a->invoke("nosuchmethod", 0.1f);
    // Ten frames are about 0.167 s, past the 0.1 s delay, so the call's due time is covered too.
    app.runFrames(10);
    EXPECT_TRUE(Log::contains("nosuchmethod", LogLevel::Error));
    EXPECT_FALSE(a->isInvoking("nosuchmethod"));
}

TEST_F(CoreTest, DelayedCallsEndWithTheirScene) {
    ASSERT_TRUE(app.start("A"));
    SceneManager::find("a")->getComponent<Recorder>()->invoke("ping", 0.5f);
    SceneManager::loadScene("B");
    // Twice the delay, so the ping would have fired if the call had outlived its scene.
    app.runGameSeconds(1.0);
    // rfind with position 0 tests for a prefix, which matches a ping whatever time follows the
    // "@".
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("a:ping", 0) == 0; }),
              0);
    EXPECT_EQ(app.scheduler().pendingCallCount(), 0u);
}

namespace {
class Waiter : public Cloneable<Waiter> {
  public:
    void start() override { startRoutine(run()); }
    // The coroutine uses the component's members after each wait, so it must not be resumed once
    // the component is gone. Each step is recorded right after a wait, so the last entry tells
    // which wait the routine is in.
    Routine run() {
        steps.push_back("begin");
        co_await nextFrame();
        steps.push_back("frame");
        co_await waitSeconds(0.3f);
        steps.push_back("waited");
        // This wait has no time limit: it lasts until the test calls complete() on the operation.
        co_await operation;
        steps.push_back("done");
    }
    AsyncOperation operation;
    std::vector<std::string> steps;
};
}  // namespace

TEST_F(CoreTest, RoutinesWaitFramesSecondsAndOperations) {
    SceneManager::registerScene("R", [](Scene& s) { s.createObject("w").addComponent<Waiter>(); });
    ASSERT_TRUE(app.start("R"));
    auto* w = SceneManager::find("w")->getComponent<Waiter>();
    // The first frame calls start, which runs the routine up to its first wait.
    app.runFrame();
    EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"}));
    app.runFrame();
    EXPECT_EQ(w->steps.back(), "frame");
    // The 0.3 s wait began in the last frame. 0.25 s is too short for it, and the further 0.1 s
    // below takes it past the end.
    app.runGameSeconds(0.25);
    EXPECT_EQ(w->steps.back(), "frame");
    app.runGameSeconds(0.1);
    EXPECT_EQ(w->steps.back(), "waited");
    // Passing frames alone must not end the wait for the operation.
    app.runFrames(5);
    EXPECT_EQ(w->steps.back(), "waited");
    w->operation.complete();
    app.runFrame();
    EXPECT_EQ(w->steps.back(), "done");
    // A routine that has run to its end is dropped from the scheduler.
    EXPECT_EQ(app.scheduler().routineCount(), 0u);
}

TEST_F(CoreTest, RoutinesEndWithTheirScene) {
    SceneManager::registerScene("R", [](Scene& s) { s.createObject("w").addComponent<Waiter>(); });
    ASSERT_TRUE(app.start("R"));
    // The second frame leaves the routine inside its 0.3 s wait, so one is still pending when the
    // scene is replaced.
    app.runFrames(2);
    EXPECT_EQ(app.scheduler().routineCount(), 1u);
    SceneManager::loadScene("A");
    app.runFrame();
    EXPECT_EQ(app.scheduler().routineCount(), 0u);
    // Longer than the wait that was cut short, so a routine left behind would have come due in
    // this time.
    app.runGameSeconds(1.0);  // nothing resumes into a destroyed component
}

TEST_F(CoreTest, InstantiateCopiesATreeUnderAParentWithItsLocalPlacement) {
    ASSERT_TRUE(app.start("A"));
    Scene& scene = SceneManager::activeScene();
    GameObject& original = scene.createObject("tpl");
    // An inactive template keeps the part's Recorder asleep, and the copy starts out inactive as
    // well.
    original.setActive(false);
    original.transform().setLocalPosition({1, 2, 3});
    original.setTag("ballhit");
    scene.createObject("part", &original.transform()).addComponent<Recorder>("part");
    GameObject& anchor = scene.createObject("anchor");
    anchor.transform().setPosition({10, 0, 0});
    // Drops the events of scene A's own recorder, so that the checks below see only those of the
    // copy.
    events.clear();
    GameObject& copy = scene.instantiate(original, &anchor.transform());
    EXPECT_TRUE(events.empty());  // inactive copy: nothing awakes yet
    // Activating the root wakes the components of its children too, each with awake before enable.
    copy.setActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"part:awake", "part:enable"}));
    // The local offset (1, 2, 3) is kept under the anchor at (10, 0, 0), which gives (11, 2, 3) in
    // the world.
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
    // The object can no longer be found straight away, although it exists until the frame ends.
    EXPECT_EQ(SceneManager::find("a"), nullptr);
    app.runFrame();
    EXPECT_EQ(events.back(), "a:destroy");
    EXPECT_TRUE(SceneManager::activeScene().objects().empty());
}

TEST(TransformTest, WorldPlacementFollowsTheParent) {
    Application app;
    Scene& s = SceneManager::activeScene();
    GameObject& parent = s.createObject("p");
    GameObject& child = s.createObject("c", &parent.transform());
    child.transform().setLocalPosition({0, 0, 1});
    parent.transform().setPosition({5, 0, 0});
    parent.transform().rotate({0, 90, 0});
    const Vector3 p = child.transform().position();
    // The quarter turn about y carries the child's offset from (0, 0, 1) to (1, 0, 0). Added to
    // the parent at (5, 0, 0), that makes (6, 0, 0).
    EXPECT_NEAR(p.x, 6, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // setPosition takes a world position, so the local offset is worked back through the parent's
    // turn and place. The child now lies at (-5, 0, 0) from its parent in world terms.
    child.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(child.transform().position()), 0, 1e-5);
    // Scaling the parent doubles the child's offset from it.
    parent.transform().setLocalScale({2, 2, 2});
    // The parent stays at x = 5 while the offset grows from -5 to -10, so the child ends up at -5.
    EXPECT_NEAR(child.transform().position().x, -5, 1e-4);
    const Vector3 target(0, 10, 0);
    child.transform().lookAt(target);
    const Vector3 toTarget = glm::normalize(target - child.transform().position());
    // The dot product of two unit vectors is 1 only when they point the same way, so lookAt has to
    // allow for the parent's rotation and scale.
    EXPECT_NEAR(glm::dot(child.transform().forward(), toTarget), 1, 1e-4);
}
