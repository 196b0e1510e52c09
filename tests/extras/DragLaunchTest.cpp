// The drag-to-launch ball: the drag's force, the impulse, the held ball, the dotted preview and
// its dots, played in the cup scene through the pointer, plus the preview's rules on their own.
#include <gtest/gtest.h>

#include "extras/Ball.h"
#include "extras/CupLanding.h"
#include "extras/DragLauncher.h"
#include "extras/Trajectory.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/physics2d/PhysicsWorld2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "scenes/ExtrasReport.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::Vector2;
using platform::Vector3;

namespace {
// The cup scene, with drags given in world units.
struct CupToss {
    test::MenuRun run{"CupScene"};
    DragLauncher& game = *platform::SceneManager::activeScene().findObjectOfType<DragLauncher>();
    Ball& ball = *game.ball;
    platform::Rigidbody2D& rb = *ball.rb;
    platform::InputSystem& input = *run.app().system<platform::InputSystem>();

    void pointer(const Vector2& world) {
        const Vector3 screen = platform::Camera::main()->worldToScreenPoint({world, 0});
        input.pushPointer(screen.x, screen.y);
    }
    void frame() { run.app().runFrame(); }
    // Press at `from`, move by `drag` over a few frames, and hold there (no release).
    void dragBy(const Vector2& from, const Vector2& drag) {
        pointer(from);
        input.pushButton(true);
        frame();
        for (int k = 1; k <= 4; ++k) {
            pointer(from + drag * (static_cast<float>(k) / 4));
            frame();
        }
    }
    void release() {
        input.pushButton(false);
        frame();
    }
    void seconds(double s) { run.runUntilGameTime(platform::Time::timeAsDouble() + s); }
};
}  // namespace

// A 2-unit drag straight down launches straight up with an impulse of (0, 8): the unit-mass ball
// leaves at 8 m/s. While the drag lasts the ball is held and the dots lie on that launch's path.
TEST(DragLaunchTest, ATwoUnitDragDownLaunchesWithAnImpulseOfZeroEight) {
    CupToss c;
    const Vector2 at(c.ball.pos());
    c.dragBy(at, {0, -2});
    EXPECT_TRUE(c.game.isDragging);
    EXPECT_TRUE(c.rb.isKinematic());
    EXPECT_NEAR(c.game.distance, 2, 1e-3f);
    EXPECT_NEAR(c.game.force.x, 0, 1e-3f);
    EXPECT_NEAR(c.game.force.y, 8, 2e-3f);
    EXPECT_NEAR(c.game.direction.y, 1, 1e-5f);

    // Dot i shows (i + 1) spacings: ball + force t, pulled down by |g| t^2 / 2.
    const Trajectory& t = *c.game.trajectory;
    ASSERT_TRUE(t.dotsParent->activeInHierarchy());
    ASSERT_EQ(t.dotsList.size(), static_cast<size_t>(t.dotsNumber));
    float time = 0;
    for (int i = 0; i < t.dotsNumber; ++i) {
        time += t.dotSpacing;
        const Vector3 p = t.dotsList[static_cast<size_t>(i)]->position();
        EXPECT_NEAR(p.x, at.x + c.game.force.x * time, 1e-3f) << i;
        EXPECT_NEAR(p.y, at.y + c.game.force.y * time - 0.5f * 9.81f * time * time, 1e-3f) << i;
        EXPECT_EQ(p.z, 0) << i;
    }

    c.release();
    EXPECT_FALSE(c.rb.isKinematic());
    EXPECT_FALSE(t.dotsParent->activeInHierarchy());
    EXPECT_NEAR(c.rb.velocity().y, 8, 2e-3f);
    ASSERT_EQ(c.game.launches().size(), 1u);
    EXPECT_NEAR(c.game.launches()[0].force.y, 8, 2e-3f);
    // Under gravity alone it climbs 8^2 / 2g before falling back.
    float top = at.y;
    for (int k = 0; k < 60; ++k) {
        c.frame();
        top = std::max(top, c.ball.pos().y);
    }
    EXPECT_NEAR(top - at.y, 64 / (2 * 9.81f), 0.1f);

    // The report shows the launch and the dots of the last drag.
    const nlohmann::json report = extrasReport();
    ASSERT_EQ(report["cup"]["launches"].size(), 1u);
    EXPECT_NEAR(report["cup"]["launches"][0]["force"][1].get<float>(), 8, 2e-3f);
    EXPECT_EQ(report["cup"]["dots"].size(), static_cast<size_t>(t.dotsNumber));
    EXPECT_FALSE(report["cup"]["dotsShown"].get<bool>());
}

// A press and release in one frame has no drag frame: the launch reuses the last drag's force,
// (0, 0) before any drag, so the first such tap lets the ball fall from rest.
TEST(DragLaunchTest, APressAndReleaseInOneFrameReuseThePreviousForce) {
    CupToss c;
    const Vector2 at(c.ball.pos());
    c.pointer(at);
    c.input.pushButton(true);
    c.input.pushButton(false);
    c.frame();
    ASSERT_EQ(c.game.launches().size(), 1u);
    EXPECT_EQ(c.game.launches()[0].force, Vector2(0.0f));
    EXPECT_EQ(c.rb.velocity(), Vector2(0.0f));
    c.frame();
    EXPECT_LT(c.rb.velocity().y, 0.0f);
    EXPECT_NEAR(c.rb.velocity().x, 0, 1e-6f);

    c.seconds(1.0);
    c.dragBy(Vector2(c.ball.pos()), {-0.5f, -1.0f});
    c.release();
    const Vector2 dragged = c.game.launches()[1].force;
    EXPECT_NEAR(dragged.x, 2, 2e-3f);
    EXPECT_NEAR(dragged.y, 4, 2e-3f);
    c.seconds(1.0);
    c.input.pushButton(true);
    c.input.pushButton(false);
    c.frame();
    ASSERT_EQ(c.game.launches().size(), 3u);
    EXPECT_EQ(c.game.launches()[2].force, dragged);
    EXPECT_NEAR(c.rb.velocity().x, dragged.x, 1e-4f);
    EXPECT_NEAR(c.rb.velocity().y, dragged.y, 1e-4f);
}

// A press while the ball flies stops it in mid-air until the release; a drag that ends where it
// began lets it fall from there, from rest.
TEST(DragLaunchTest, APressInFlightHoldsTheBallWhereItIs) {
    CupToss c;
    c.dragBy(Vector2(c.ball.pos()), {0.4f, -2.5f});
    c.release();
    c.seconds(0.4);
    const Vector3 flying = c.ball.pos();
    ASSERT_GT(flying.y, -3.0f);  // well off the tee, in the air
    c.pointer({-4, 3});          // open sky, clear of the controls along the top
    c.input.pushButton(true);
    c.frame();
    // The press frame's physics ran before the press was read: the ball stops there.
    const Vector3 caught = c.ball.pos();
    EXPECT_NE(caught, flying);
    for (int k = 0; k < 30; ++k) {
        c.frame();
        EXPECT_EQ(c.ball.pos(), caught);
    }
    EXPECT_TRUE(c.rb.isKinematic());
    EXPECT_EQ(c.rb.velocity(), Vector2(0.0f));
    c.release();  // no move: direction and force (0, 0)
    EXPECT_EQ(c.game.direction, Vector2(0.0f));
    EXPECT_EQ(c.game.launches().back().force, Vector2(0.0f));
    EXPECT_EQ(c.rb.velocity(), Vector2(0.0f));
    c.frame();
    EXPECT_LT(c.ball.pos().y, caught.y);
    EXPECT_NEAR(c.ball.pos().x, caught.x, 1e-5f);
}

// The throw the README shows: it lands in the cup, which notices and says so.
TEST(DragLaunchTest, AGoodThrowLandsInTheCupAndIsShown) {
    CupToss c;
    c.dragBy(Vector2(c.ball.pos()), {-0.78f, -3.08f});
    c.release();
    c.seconds(3.0);
    const CupLanding& cup = *platform::SceneManager::activeScene().findObjectOfType<CupLanding>();
    EXPECT_EQ(cup.landings, 1);
    EXPECT_EQ(cup.score->text, "In the cup: 1");
    EXPECT_NEAR(c.ball.pos().x, 2.6f, 0.8f);
    EXPECT_EQ(extrasReport()["cup"]["landings"], 1);
    // Thrown out again from inside, the way up does not count.
    c.dragBy(Vector2(c.ball.pos()), {1.0f, -2.0f});
    c.release();
    c.seconds(3.0);
    EXPECT_EQ(cup.landings, 1);
}

// A throw that misses is over once the ball has lain still, or been out of the room, for a
// second: the ball is back on its tee, held, and the next throw starts from there.
TEST(DragLaunchTest, AfterAMissTheBallComesBackToItsTee) {
    struct Case {
        const char* what;
        Vector2 drag;
    };
    for (const Case c : {Case{"a weak throw left onto the floor", {0.9f, -0.3f}},
                         Case{"a throw at the right wall, short of the cup", {-1.4f, -0.9f}}}) {
        SCOPED_TRACE(c.what);
        CupToss toss;
        const Vector3 tee = toss.ball.pos();
        toss.dragBy(Vector2(tee), c.drag);
        toss.release();
        toss.seconds(0.5);
        EXPECT_GT(glm::length(toss.ball.pos() - tee), 0.3f) << "the ball left the tee";
        toss.seconds(8.0);
        EXPECT_NEAR(toss.ball.pos().x, tee.x, 1e-4f);
        EXPECT_NEAR(toss.ball.pos().y, tee.y, 1e-4f);
        EXPECT_TRUE(toss.rb.isKinematic());
        EXPECT_EQ(extrasReport()["cup"]["returns"], 1);
        EXPECT_EQ(extrasReport()["cup"]["landings"], 0);
    }
}

namespace {
// A preview on its own: a dot template and a parent in a running application with a 2D world.
struct Preview {
    platform::Application app;
    platform::PhysicsWorld2D& world = app.addSystem(std::make_unique<platform::PhysicsWorld2D>());
    Trajectory* make(int dots, float minScale, float maxScale, float spacing = 0.5f) {
        platform::Scene& scene = app.activeScene();
        platform::GameObject& dot = scene.createObject("Dot");
        dot.setActive(false);
        platform::GameObject& parent = scene.createObject("Dots");
        auto& t = scene.createObject("Trajectory").addComponent<Trajectory>();
        t.dotsNumber = dots;
        t.dotPrefab = &dot;
        t.dotsParent = &parent;
        t.dotMinScale = minScale;
        t.dotMaxScale = maxScale;
        t.dotSpacing = spacing;
        app.runFrame();
        return &t;
    }
};
}  // namespace

// Dots shrink by max / n from one to the next while above the minimum, then keep that scale,
// which may lie up to a step below it; with the minimum not below the maximum all are the largest.
TEST(DragLaunchTest, DotsShrinkByAStepUntilTheMinimumAndNoneAreMadeForZero) {
    struct Case {
        int dots;
        float minScale, maxScale;
        std::vector<float> scales;
    };
    const Case cases[] = {
        {4, 0.1f, 0.8f, {0.8f, 0.6f, 0.4f, 0.2f}},
        {4, 0.3f, 0.5f, {0.5f, 0.375f, 0.25f, 0.25f}},
        {4, 0.3f, 0.3f, {0.3f, 0.3f, 0.3f, 0.3f}},
        {3, 0.3f, 0.3f, {0.3f, 0.3f, 0.3f}},
        {0, 0.1f, 0.8f, {}},
    };
    for (const Case& c : cases) {
        Preview p;
        Trajectory& t = *p.make(c.dots, c.minScale, c.maxScale);
        ASSERT_EQ(t.dotsList.size(), c.scales.size());
        EXPECT_FALSE(t.dotsParent->activeSelf());  // hidden from the start
        EXPECT_EQ(t.dotPrefab->transform().localScale(), Vector3(c.maxScale));
        for (size_t i = 0; i < c.scales.size(); ++i) {
            EXPECT_NEAR(t.dotsList[i]->localScale().x, c.scales[i], 1e-6f) << c.dots << " dots, dot " << i;
            EXPECT_EQ(t.dotsList[i]->parent(), &t.dotsParent->transform());
        }
        t.UpdateDots({1, 2, 0}, {2, 1});  // with no dots, nothing to place and nothing breaks
        t.Show();
        EXPECT_TRUE(t.dotsParent->activeSelf());
    }
}

// The preview pulls straight down by the gravity's length whatever its direction.
TEST(DragLaunchTest, DotsFallAlongMinusYByTheLengthOfTheWorldsGravity) {
    Preview p;
    p.world.setGravity({3, -4});  // length 5
    Trajectory& t = *p.make(2, 0.1f, 0.5f, 0.5f);
    t.UpdateDots({1, 2, 7}, {2, 1});
    EXPECT_EQ(t.dotsList[0]->position(), Vector3(2, 2.5f - 0.625f, 0));
    EXPECT_EQ(t.dotsList[1]->position(), Vector3(3, 3 - 2.5f, 0));
    EXPECT_FLOAT_EQ(t.timeStamp, 1.5f);
}

// The first instance created stays the instance; once destroyed, the next one created takes over.
TEST(DragLaunchTest, InstanceIsTheFirstGameManagerStillAlive) {
    platform::Application app;
    platform::Scene& scene = app.activeScene();
    auto& first = scene.createObject("A").addComponent<DragLauncher>();
    app.runFrame();
    scene.createObject("B").addComponent<DragLauncher>();
    app.runFrame();
    EXPECT_EQ(DragLauncher::Instance, &first);
    platform::SceneManager::destroy(first.gameObject());
    app.runFrame();
    EXPECT_EQ(DragLauncher::Instance, nullptr);
    auto& third = scene.createObject("C").addComponent<DragLauncher>();
    app.runFrame();
    EXPECT_EQ(DragLauncher::Instance, &third);
}
