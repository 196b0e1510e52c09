// adjustCamera fixes the main camera's aspect at 0.6 whatever the screen's shape, and fits an
// orthographic view around points: untouched when they already show, otherwise just wide enough
// and moved just enough to bring every one inside the frame.
#include "menus/adjustCamera.h"

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/render/Camera.h"

using namespace platform;
using topple::adjustCamera;

namespace {
Camera& mainCamera(Scene& s) {
    GameObject& o = s.createObject("Main Camera");
    o.setTag("MainCamera");
    Camera& c = o.addComponent<Camera>();
    c.setOrthographic(true);
    c.orthographicSize = 10;
    o.transform().setPosition({0, 0, -50});
    return c;
}
// Where p lands on the screen, in shares of the camera's rectangle.
Vector2 share(const Camera& c, const Vector3& p) {
    const Rect r = c.pixelRect();
    const Vector3 s = c.worldToScreenPoint(p);
    return {(s.x - r.x) / r.width, (s.y - r.y) / r.height};
}
}  // namespace

TEST(adjustCameraTest, PortraitScreensShareTheFixedAspect) {
    // 9:16 and 3:4 show the same region; a landscape screen is not stretched (a round sun stays round).
    for (const auto& [w, h] : {std::pair{600, 1000}, std::pair{1080, 1920}, std::pair{768, 1024},
                               std::pair{400, 700}, std::pair{300, 1200}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Application app({.width = w, .height = h});
        SceneManager::registerScene("View", [](Scene& s) {
            mainCamera(s);
            s.createObject("fit").addComponent<adjustCamera>();
        });
        ASSERT_TRUE(app.start("View"));
        app.runFrame();
        EXPECT_FLOAT_EQ(Camera::main()->aspect(), adjustCamera::aspect);
    }
}

TEST(adjustCameraTest, LandscapeAndSquareScreensFollowTheScreenAndKeepTheFitRegionInView) {
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1000, 1000}, std::pair{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Application app({.width = w, .height = h});
        SceneManager::registerScene("View", [](Scene& s) {
            mainCamera(s);
            s.createObject("fit").addComponent<adjustCamera>();
        });
        ASSERT_TRUE(app.start("View"));
        app.runFrame();
        Camera& camera = *Camera::main();
        EXPECT_FLOAT_EQ(camera.aspect(), static_cast<float>(w) / static_cast<float>(h));
        // A fit made here brings the points into the 0.6 region, which every aspect shows.
        const std::vector<Vector3> points{{-9, -9, 0}, {9, 9, 0}};
        adjustCamera::fitView(camera, points, {});
        for (float a : {adjustCamera::aspect, camera.aspect()}) {
            const float kept = camera.aspect();
            camera.setAspect(a);
            for (const Vector3& p : points) {
                const Vector2 at = share(camera, p);
                EXPECT_TRUE(at.x >= 0 && at.x <= 1 && at.y >= 0 && at.y <= 1)
                    << a << ": " << at.x << "," << at.y;
            }
            camera.setAspect(kept);
        }
    }
}

TEST(adjustCameraTest, AFitMovesAndWidensOnlyAsMuchAsThePointsNeed) {
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        bool moves;
    };
    const Case cases[] = {
        {"already in view", {{0, 0, 0}, {2, 3, 0}}, false},
        {"off to the right", {{0, 0, 0}, {9, 0, 0}}, true},
        {"wider than the view", {{-30, 0, 0}, {30, 0, 0}}, true},
        {"above the top bar", {{0, 9.5f, 0}}, true},
    };
    const adjustCamera::Frame frame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Application app;
        Camera& camera = mainCamera(app.activeScene());
        camera.setAspect(adjustCamera::aspect);
        const Vector3 before = camera.transform().position();
        const float sizeBefore = camera.orthographicSize;
        adjustCamera::fitView(camera, c.points, frame);
        const bool moved = camera.transform().position() != before || camera.orthographicSize != sizeBefore;
        EXPECT_EQ(moved, c.moves);
        for (const Vector3& p : c.points) {
            const Vector2 s = share(camera, p);
            EXPECT_GE(s.x, frame.left - 1e-3f);
            EXPECT_LE(s.x, frame.right + 1e-3f);
            EXPECT_GE(s.y, frame.bottom - 1e-3f);
            EXPECT_LE(s.y, frame.top + 1e-3f);
        }
        // Just enough: a fit of the fitted view changes nothing more.
        const Vector3 fitted = camera.transform().position();
        const float fittedSize = camera.orthographicSize;
        adjustCamera::fitView(camera, c.points, frame);
        EXPECT_EQ(camera.transform().position(), fitted);
        EXPECT_EQ(camera.orthographicSize, fittedSize);
    }
}
