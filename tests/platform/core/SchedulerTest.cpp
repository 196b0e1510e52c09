// Delayed calls and routines: they count game time, end with their scene, and an unknown
// method name is an error line.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/CoreFixture.h"

using namespace platform;
using core_test::CoreTest;
using core_test::events;
using core_test::Recorder;

TEST_F(CoreTest, DelayedCallsCountGameTimeUnderTimeScale) {
    ASSERT_TRUE(app.start("A"));
    Time::setTimeScale(1.15f);
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    const float t0 = Time::time();
    // The call is due 1.5 game seconds after t0, and game time runs 1.15 times as fast as real
    // time.
    a->invoke("ping", 1.5f);
    // 1.5 game seconds at 1.15 is 1.304 real seconds: not yet at 1.25 s, done by 1.35 s.
    app.runRealSeconds(1.25);
    EXPECT_TRUE(a->pingTimes.empty());
    EXPECT_TRUE(a->isInvoking("ping"));
    // The two runs make 1.35 real seconds, about 1.55 game seconds, so the due time has now
    // passed.
    app.runRealSeconds(0.1);
    ASSERT_EQ(a->pingTimes.size(), 1u);
    EXPECT_GE(a->pingTimes[0] - t0, 1.5f);
    // A call fires on a frame, so it may come late by up to one frame: 1.15 / 60, about 0.019 game
    // seconds at 60 frames a second. The 1e-4 absorbs float rounding.
    EXPECT_LT(a->pingTimes[0] - t0, 1.5f + 1.15f / 60.0f + 1e-4f);
}

TEST_F(CoreTest, UnknownMethodNameIsAnErrorLineNeverACrash) {
    ASSERT_TRUE(app.start("A"));
    auto* a = SceneManager::find("a")->getComponent<Recorder>();
    a->invoke("nosuchmethod", 0.1f);
    app.runFrames(10);
    EXPECT_TRUE(Log::contains("nosuchmethod", LogLevel::Error));
    EXPECT_FALSE(a->isInvoking("nosuchmethod"));
}

TEST_F(CoreTest, DelayedCallsEndWithTheirScene) {
    ASSERT_TRUE(app.start("A"));
    SceneManager::find("a")->getComponent<Recorder>()->invoke("ping", 0.5f);
    // The load takes effect at the end of the first frame, long before the call is due at 0.5 s.
    SceneManager::loadScene("B");
    app.runGameSeconds(1.0);
    // rfind with position 0 matches only at the start of the text, so whatever follows "a:ping" in
    // an event still counts.
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("a:ping", 0) == 0; }),
              0);
    EXPECT_EQ(app.scheduler().pendingCallCount(), 0u);
}

namespace {
// Its routine passes through one wait of each kind and notes every stage in steps, so a test can
// tell from the last entry where it is suspended.
class Waiter : public Cloneable<Waiter> {
  public:
    void start() override { startRoutine(run()); }
    Routine run() {
        steps.push_back("begin");
        co_await nextFrame();
        steps.push_back("frame");
        co_await waitSeconds(0.3f);
        steps.push_back("waited");
        co_await operation;
        steps.push_back("done");
    }
    // Left incomplete until a test calls complete() on it, which holds the routine at its last
    // wait.
    AsyncOperation operation;
    std::vector<std::string> steps;
};
}  // namespace

TEST_F(CoreTest, RoutinesWaitFramesSecondsAndOperations) {
    SceneManager::registerScene("R", [](Scene& s) { s.createObject("w").addComponent<Waiter>(); });
    ASSERT_TRUE(app.start("R"));
    auto* w = SceneManager::find("w")->getComponent<Waiter>();
    app.runFrame();
    EXPECT_EQ(w->steps, (std::vector<std::string>{"begin"}));
    app.runFrame();
    EXPECT_EQ(w->steps.back(), "frame");
    // 0.25 s falls short of the 0.3 s wait; the 0.1 s run below brings the total to 0.35 s and
    // passes it.
    app.runGameSeconds(0.25);
    EXPECT_EQ(w->steps.back(), "frame");
    app.runGameSeconds(0.1);
    EXPECT_EQ(w->steps.back(), "waited");
    // Frames alone must not end the wait for the operation; only its completion does.
    app.runFrames(5);
    EXPECT_EQ(w->steps.back(), "waited");
    w->operation.complete();
    app.runFrame();
    EXPECT_EQ(w->steps.back(), "done");
    EXPECT_EQ(app.scheduler().routineCount(), 0u);
}

TEST_F(CoreTest, RoutinesEndWithTheirScene) {
    SceneManager::registerScene("R", [](Scene& s) { s.createObject("w").addComponent<Waiter>(); });
    ASSERT_TRUE(app.start("R"));
    // The first frame takes the routine to nextFrame and the second to waitSeconds, so the load
    // finds it suspended in the middle of a wait.
    app.runFrames(2);
    EXPECT_EQ(app.scheduler().routineCount(), 1u);
    SceneManager::loadScene("A");
    app.runFrame();
    EXPECT_EQ(app.scheduler().routineCount(), 0u);
    app.runGameSeconds(1.0);  // nothing resumes into a destroyed component
}
