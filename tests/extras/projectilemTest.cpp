// The arc-preview launcher: its launch velocity and preview from the closed forms, and the range
// scene played through the pointer: aim, arc, facing, one copy per press.
#include <gtest/gtest.h>

#include "extras/projectilem.h"
#include "platform/core/SceneManager.h"
#include "platform/fracture/Chunk.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::Vector3;

namespace {
void expectNear(const Vector3& actual, const Vector3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
}  // namespace

TEST(projectilemTest, VelocityAndPreviewFollowTheClosedForms) {
    platform::Application app;               // gravity (0, -9.81, 0) comes from a running engine
    const float lift = 9.81f * 1.3f * 3.0f;  // 38.259
    struct Case {
        Vector3 offset;    // target from the shoot point
        Vector3 velocity;  // expected vo
        Vector3 atHalf;    // expected preview point at t = 0.5, from the shoot point
    };
    const Case cases[] = {
        {{10, 0, 0}, {30, 38.259f, 0}, {15, 17.903f, 0}},
        {{0, 6, 0}, {0, 2 + lift, 0}, {0, 0.5f * (2 + lift) - 0.25f * 4.905f, 0}},          // straight above
        {{0, -6, 0}, {0, -2 + lift, 0}, {0, 0.5f * (-2 + lift) - 0.25f * 4.905f, 0}},       // straight below
        {{0.000005f, 3, 0}, {0, 1 + lift, 0}, {0, 0.5f * (1 + lift) - 0.25f * 4.905f, 0}},  // within 1e-5
        {{3, 0, 4}, {9, lift, 12}, {4.5f, 17.903f, 6}},  // s = 5 along (0.6, 0, 0.8)
    };
    const Vector3 origin(-12, 1.2f, 3);
    for (const Case& c : cases) {
        const Vector3 vo = projectilem::CalculateVelocty(origin + c.offset, origin, 3.0f);
        expectNear(vo, c.velocity, 1e-3f, "velocity");
        expectNear(projectilem::CalculatePosInTime(vo, origin, 0.5f) - origin, c.atHalf, 1e-3f, "t = 0.5");
        expectNear(projectilem::CalculatePosInTime(vo, origin, 0.0f), origin, 0, "t = 0");
    }
}

namespace {
// The range scene with the pointer held over a world point of the launcher's plane.
struct Range {
    test::MenuRun run{"RangeScene"};
    projectilem& launcher = *platform::SceneManager::activeScene().findObjectOfType<projectilem>();
    platform::InputSystem& input = *run.app().system<platform::InputSystem>();

    Vector3 muzzle() const { return launcher.shootPoint->position(); }
    void pointAt(const Vector3& world) {
        const Vector3 screen = platform::Camera::main()->worldToScreenPoint(world);
        input.pushPointer(screen.x, screen.y);
        run.app().runFrame();
    }
    std::vector<platform::GameObject*> shells() const {
        std::vector<platform::GameObject*> out;
        for (const auto& o : platform::SceneManager::activeScene().objects())
            if (o->name() == "Shell" && o->activeSelf()) out.push_back(o.get());
        return out;
    }
};
}  // namespace

// A target 10 m along the launcher's plane: the arc starts at the shoot point and follows the
// whole predicted flight, over its top and down again; the launcher faces along the launch.
TEST(projectilemTest, ThePointerSetsTheTargetTheArcAndTheFacingEveryFrame) {
    Range r;
    const Vector3 along = platform::Camera::main()->transform().right();
    r.pointAt(r.muzzle() + along * 10.0f);
    expectNear(r.launcher.target(), r.muzzle() + along * 10.0f, 2e-3f, "target at depth 0");
    const Vector3 vo = r.launcher.launchVelocity();
    expectNear(vo, along * 30.0f + Vector3(0, 38.259f, 0), 5e-3f, "vo");
    const std::vector<Vector3> arc = r.launcher.lineVisual->worldPositions();
    ASSERT_EQ(arc.size(), static_cast<size_t>(r.launcher.lineSegment));
    expectNear(arc[0], r.muzzle(), 1e-5f, "first point");
    const float flight = r.launcher.previewFlight();
    EXPECT_GT(flight, 6.0f) << "the whole flight, not its first second";
    for (size_t i = 0; i < arc.size(); ++i)
        expectNear(arc[i],
                   projectilem::CalculatePosInTime(
                       vo, r.muzzle(), flight * static_cast<float>(i) / static_cast<float>(arc.size() - 1)),
                   2e-3f, "point " + std::to_string(i));
    float top = arc[0].y;
    for (const Vector3& p : arc) top = std::max(top, p.y);
    EXPECT_GT(top, r.muzzle().y + 70.0f);  // 38.259^2 / (2 * 9.81) above the muzzle
    EXPECT_LT(arc.back().y, r.muzzle().y);
    EXPECT_NEAR(glm::dot(r.launcher.transform().forward(), glm::normalize(vo)), 1.0f, 1e-5f);
    EXPECT_TRUE(r.launcher.cursor->activeSelf());
    EXPECT_TRUE(r.shells().empty());

    // Straight above: a purely vertical launch, the launcher facing straight up.
    r.pointAt(r.muzzle() + Vector3(0, 6, 0));
    EXPECT_NEAR(r.launcher.launchVelocity().x, 0, 1e-3f);
    EXPECT_NEAR(r.launcher.launchVelocity().z, 0, 1e-3f);
    EXPECT_NEAR(r.launcher.launchVelocity().y, 2 + 38.259f, 2e-3f);
    EXPECT_NEAR(r.launcher.transform().forward().y, 1.0f, 1e-5f);
    // Its arc comes straight down again and ends on the ground (its top at y = 0).
    EXPECT_NEAR(r.launcher.lineVisual->worldPositions().back().y, 0.0f, 0.05f);
    // The cursor is switched on again every frame, whoever switched it off.
    r.launcher.cursor->setActive(false);
    r.run.app().runFrame();
    EXPECT_TRUE(r.launcher.cursor->activeSelf());
}

// Each press fires one copy with the velocity of that frame, however long it is held; later
// frames leave copies in flight alone.
TEST(projectilemTest, EachPressFiresOneCopyWithThatFramesVelocity) {
    Range r;
    const Vector3 along = platform::Camera::main()->transform().right();
    r.pointAt(r.muzzle() + along * 0.8f);
    const Vector3 first = r.launcher.launchVelocity();
    r.input.pushButton(true);
    for (int k = 0; k < 20; ++k) r.run.app().runFrame();
    ASSERT_EQ(r.launcher.shots().size(), 1u);
    expectNear(r.launcher.shots()[0].velocity, first, 0, "the press's velocity");
    expectNear(r.launcher.shots()[0].from, r.muzzle(), 1e-5f, "from the shoot point");
    ASSERT_EQ(r.shells().size(), 1u);
    platform::GameObject& shell = *r.shells()[0];
    // In flight under gravity alone: the horizontal speed is the launch's.
    const Vector3 v = shell.getComponent<platform::Rigidbody>()->velocity();
    EXPECT_NEAR(v.x, first.x, 1e-3f);
    EXPECT_NEAR(v.z, first.z, 1e-3f);
    EXPECT_LT(v.y, first.y);

    r.pointAt(r.muzzle() + along * 1.6f);
    r.input.pushButton(false);
    r.run.app().runFrame();
    EXPECT_NEAR(shell.getComponent<platform::Rigidbody>()->velocity().x, first.x, 1e-3f);
    r.input.pushButton(true);
    r.run.app().runFrame();
    ASSERT_EQ(r.launcher.shots().size(), 2u);
    EXPECT_NEAR(r.launcher.shots()[1].velocity.x, 2 * first.x, 1e-3f);
    EXPECT_EQ(r.shells().size(), 2u);
}

// A shell lobbed at the building lands on it and breaks pieces loose.
TEST(projectilemTest, AShellLobbedAtTheBuildingBreaksIt) {
    Range r;
    platform::GameObject* site = platform::SceneManager::find("BuildingSite");
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(site->transform().childCount(), 1);
    platform::Transform& building = *site->transform().child(0);
    ASSERT_GT(building.childCount(), 10);
    // Flat ground: the shell comes down 23.4 times the pointer's distance away (3 s x 7.8 s).
    const Vector3 along = platform::Camera::main()->transform().right();
    const float distance = glm::dot(site->transform().position() - r.muzzle(), along);
    r.pointAt(r.muzzle() + along * (distance / 23.4f) + Vector3(0, 0.2f, 0));
    r.input.pushButton(true);
    r.run.app().runFrame();
    r.input.pushButton(false);
    r.run.runUntilGameTime(platform::Time::timeAsDouble() + 10.0);
    int loose = 0;
    for (platform::Transform* piece : building.children())
        if (!piece->gameObject().getComponent<platform::Chunk>()->isAttached()) ++loose;
    EXPECT_GT(loose, 0);
}

// The camera frames the launcher, the crates and the building whole, and widens to keep a shell
// in view for its whole flight, at either window shape; then it comes back.
TEST(projectilemTest, TheCameraKeepsTheSceneAndTheShellInView) {
    for (const platform::Vector2 size : {platform::Vector2(600, 1000), platform::Vector2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)));
        test::MenuRun run("RangeScene", {}, {}, size);
        for (int k = 0; k < 120; ++k) run.app().runFrame();
        platform::Camera& camera = *platform::Camera::main();
        const float standing = camera.orthographicSize;
        auto inView = [&](const Vector3& p) {
            const Vector3 s = camera.worldToScreenPoint(p);
            return s.x >= 0 && s.x <= size.x && s.y >= 0 && s.y <= size.y;
        };
        platform::GameObject* site = platform::SceneManager::find("BuildingSite");
        for (platform::Transform* piece : site->transform().child(0)->children())
            EXPECT_TRUE(inView(piece->position())) << piece->gameObject().name();
        EXPECT_TRUE(inView(platform::SceneManager::find("Launcher")->transform().position()));

        projectilem& launcher = *platform::SceneManager::activeScene().findObjectOfType<projectilem>();
        auto& input = *run.app().system<platform::InputSystem>();
        const Vector3 along = camera.transform().right();
        const Vector3 aim = camera.worldToScreenPoint(launcher.shootPoint->position() + along * 0.8f);
        input.pushPointer(aim.x, aim.y);
        input.pushButton(true);
        run.app().runFrame();
        input.pushButton(false);
        float widest = standing;
        int flying = 0;
        for (int k = 0; k < 600; ++k) {
            run.app().runFrame();
            for (const auto& o : platform::SceneManager::activeScene().objects())
                if (o->name() == "Shell" && o->activeSelf() && o->transform().position().y > 1.0f) {
                    EXPECT_TRUE(inView(o->transform().position())) << "frame " << k;
                    ++flying;
                }
            widest = std::max(widest, camera.orthographicSize);
        }
        EXPECT_GT(flying, 200);
        EXPECT_GT(widest, standing * 1.5f);
        EXPECT_NEAR(camera.orthographicSize, standing, standing * 0.05f) << "back once it has landed";
    }
}
