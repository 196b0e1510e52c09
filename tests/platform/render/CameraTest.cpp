// Cameras: which one is main, the viewport's aspect, and screen/world conversions that agree
// with each other and with the matrices the renderer draws with.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"

using namespace platform;

namespace {
// Checks each axis separately, so a failure shows every axis that is off; what names the case in
// the message.
void expectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Creates the object through SceneManager, so an Application must already exist. The default tag
// makes the camera a candidate for Camera::main().
Camera& makeCamera(const std::string& name, const std::string& tag = "MainCamera") {
    GameObject& o = SceneManager::createObject(name);
    o.setTag(tag);
    return o.addComponent<Camera>();
}
}  // namespace

TEST(Camera, MainIsTheFirstEnabledCameraOnAnActiveObjectTaggedMainCamera) {
    Application app;
    EXPECT_EQ(Camera::main(), nullptr);
    // The three cameras made before first each fail one condition: the tag, the enabled flag or
    // the active object. Being older must not let them win.
    Camera& untagged = makeCamera("untagged", "Untagged");
    Camera& off = makeCamera("off");
    off.setEnabled(false);
    Camera& hidden = makeCamera("hidden");
    hidden.gameObject().setActive(false);
    Camera& first = makeCamera("first");
    makeCamera("second");
    EXPECT_EQ(Camera::main(), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main()->gameObject().name(), "second");
    (void)untagged;
}

TEST(Camera, AspectFollowsTheScreenAndTheViewportUnlessSet) {
    Application app(ApplicationConfig{.width = 600, .height = 1000});
    Camera& cam = makeCamera("cam");
    EXPECT_FLOAT_EQ(cam.aspect(), 0.6f);
    // rect holds fractions of the screen: half of 600 pixels is 300, and 300 / 1000 gives 0.3.
    cam.rect = {0, 0, 0.5f, 1};
    EXPECT_FLOAT_EQ(cam.aspect(), 0.3f);
    EXPECT_EQ(cam.pixelRect(), (Rect{0, 0, 300, 1000}));
    Screen::setSize(800, 400);  // the window was resized
    // Half of 800 by all of 400 is square, so the aspect is 1 without telling the camera about the
    // resize.
    EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
    cam.setAspect(2.0f);
    EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
    cam.resetAspect();
    EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
}

// A world point taken to the screen and back lands on itself, on the camera's ray through that
// pixel, and where the renderer's matrices put it.
TEST(Camera, ScreenAndWorldConversionsRoundTrip) {
    struct Case {
        const char* what;
        bool ortho;
        Vector3 position;
        Vector3 euler;
        Vector3 world;
    };
    const Case cases[] = {
        {"ortho, level camera", true, {0, 40, -200}, {0, 0, 0}, {-26.8f, 1, -127.9f}},
        {"ortho, turned and tilted", true, {5, 10, -30}, {20, -35, 10}, {12, -3, 4}},
        {"ortho, off centre", true, {0, 0, -10}, {0, 0, 0}, {100, -150, 50}},
        {"perspective, straight", false, {0, 1, -10}, {0, 0, 0}, {0, 1, 5}},
        {"perspective, turned", false, {3, 8, -20}, {15, 30, 0}, {-2, 0.5f, 7}},
        {"perspective, near an edge", false, {0, 0, 0}, {0, 0, 0}, {4, -7, 15}},
    };
    Application app(ApplicationConfig{.width = 600, .height = 1000});
    Camera& cam = makeCamera("cam");
    // Both projections are set up once and each case picks one. A half-height of 72 at aspect 0.6
    // gives a half-width of 43.2, so the off-centre case lies outside the view: conversions must
    // hold beyond the screen too.
    cam.orthographicSize = 72;
    cam.fieldOfView = 60;
    cam.farClipPlane = 5000;
    for (const Case& c : cases) {
        cam.setOrthographic(c.ortho);
        cam.transform().setPosition(c.position);
        cam.transform().setRotation(eulerDegrees(c.euler));

        const Vector3 screen = cam.worldToScreenPoint(c.world);
        ASSERT_GT(screen.z, 0.0f) << c.what;
        // screen.z carries the depth, which the way back needs. The tolerance grows with it: the
        // level camera at z -200 sees z -127.9 at depth 72.1, which allows about 0.073.
        expectNear(cam.screenToWorldPoint(screen), c.world, 1e-3f * (1 + screen.z), c.what);

        const Ray ray = cam.screenPointToRay(Vector2(screen));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f) << c.what;
        const Vector3 toPoint = c.world - ray.origin;
        // With a unit direction the dot product is the distance along the ray to its closest
        // point. screen.z would not do, since the ray need not run along the camera's forward
        // axis.
        const Vector3 closest = ray.pointAt(glm::dot(toPoint, ray.direction));
        expectNear(closest, c.world, 2e-3f * (1 + screen.z), std::string(c.what) + " (ray)");

        // The renderer's matrices map the point to the same pixel.
        const Vector4 clip = cam.viewProjectionMatrix() * Vector4(c.world, 1.0f);
        // Perspective needs the divide by w. The result runs from -1 to 1, so 0 maps to pixel 300
        // across and 500 up.
        const Vector2 ndc = Vector2(clip) / clip.w;
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 600, screen.x, 0.05f) << c.what;
        EXPECT_NEAR((ndc.y + 1) * 0.5f * 1000, screen.y, 0.05f) << c.what;
    }
}

TEST(Camera, ScreenAxesFollowTheCameraRightAndUp) {
    Application app(ApplicationConfig{.width = 600, .height = 1000});
    Camera& cam = makeCamera("cam");
    cam.setOrthographic(true);
    cam.orthographicSize = 10;  // 20 units high, 12 wide
    cam.transform().setPosition({0, 0, -10});
    const Vector3 centre = cam.worldToScreenPoint({0, 0, 0});
    expectNear(centre, {300, 500, 10}, 1e-3f, "centre");
    // Half-height 10 times aspect 0.6 gives half-width 6, so (6, 10) is the corner; the third
    // value is the distance in front of the camera.
    expectNear(cam.worldToScreenPoint({6, 10, 0}), {600, 1000, 10}, 1e-3f, "top right corner");
    expectNear(cam.screenToWorldPoint({0, 0, 10}), {-6, -10, 0}, 1e-3f, "bottom left pixel");
    const Ray r = cam.screenPointToRay({300, 500});
    expectNear(r.direction, {0, 0, 1}, 1e-6f, "forward");
    expectNear(r.origin, {0, 0, -10 + cam.nearClipPlane}, 1e-5f, "starts on the near plane");
}
