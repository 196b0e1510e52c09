// The nearer surface wins the pixel under the level's camera (orthographic, mirrored view, far
// plane well past the backdrop) and under a perspective one, whichever is drawn first.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UISystem.h"
#include "platform/window/WindowFixture.h"
#include "platform/window/WindowRunner.h"

using namespace platform;

namespace {
constexpr int W = 240, H = 400;
constexpr float planeZ = -127.9f;

struct Setup {
    bool orthographic;
    bool nearFirst;  // creation order decides the order within a batch
};
Setup current{};

void addBox(Scene& s, const char* name, Vector3 at, Vector3 size, Color colour) {
    GameObject& o = s.createObject(name);
    o.transform().setPosition(at);
    auto& mesh = o.addComponent<MeshRenderer>();
    mesh.setBox(size);
    mesh.material.colour = colour;
}

// The level's layout: camera about 150 m in front of the play plane, a wall 22 m behind it.
void buildScene(Scene& s) {
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& camera = cam.addComponent<Camera>();
    camera.setOrthographic(current.orthographic);
    camera.orthographicSize = 20.0f;
    camera.fieldOfView = 12.0f;
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 600.0f;
    camera.setAspect(0.6f);
    const Quaternion view = eulerDegrees({9.0f, 10.0f, 0.0f});
    cam.transform().setPositionAndRotation(Vector3(0, 10, planeZ) - view * Vector3(0, 0, 150.0f), view);
    auto wall = [&] {
        addBox(s, "wall", {0, 10, planeZ + 22}, {400, 200, 2}, {0.1f, 0.2f, 0.9f, 1});
        // A hill painted on the wall's face: an ellipsoid 1 m deep, however wide, stays on it.
        GameObject& hill = s.createObject("hill");
        hill.transform().setPosition({0, 0, planeZ + 20.5f});
        auto& mesh = hill.addComponent<MeshRenderer>();
        mesh.setEllipsoid({60, 30, 1});
        mesh.material.colour = {0.1f, 0.2f, 0.9f, 1};
    };
    auto block = [&] { addBox(s, "block", {0, 10, planeZ}, {8, 8, 8}, {0.9f, 0.15f, 0.1f, 1}); };
    if (current.nearFirst)
        block(), wall();
    else
        wall(), block();
}

class DepthOrderTest : public ::testing::TestWithParam<Setup> {};
}  // namespace

TEST_P(DepthOrderTest, TheNearerBoxWinsItsPixelOverAFartherWall) {
    current = GetParam();
    window_test::Window window(W, H);
    SceneManager::registerScene("DepthOrderScene", buildScene);
    if (!window.open(/*visible=*/false)) GTEST_SKIP() << "no display could be opened: " << window.lastLine();
    Application& app = window.app;
    WindowRunner& runner = window.runner;
    ASSERT_TRUE(app.start("DepthOrderScene"));
    runner.frame(app, true);
    const Picture p = runner.lastFrame();
    ASSERT_FALSE(p.empty());
    const Vector3 at = Camera::main()->worldToScreenPoint({0, 10, planeZ});
    const std::uint32_t c = p.pixel(int(at.x), int(at.y));
    const int r = int(c >> 24), b = int((c >> 8) & 255);
    EXPECT_GT(r, b + 80) << "the red block should hide the blue wall behind it, got " << std::hex << c;
    // Beside the block the wall shows.
    const std::uint32_t side = p.pixel(8, int(at.y));
    EXPECT_GT(int((side >> 8) & 255), int(side >> 24) + 80) << std::hex << side;
}

INSTANTIATE_TEST_SUITE_P(Cameras, DepthOrderTest,
                         ::testing::Values(Setup{true, true}, Setup{true, false}, Setup{false, true},
                                           Setup{false, false}),
                         [](const auto& info) {
                             return std::string(info.param.orthographic ? "Orthographic" : "Perspective") +
                                    (info.param.nearFirst ? "NearDrawnFirst" : "FarDrawnFirst");
                         });
