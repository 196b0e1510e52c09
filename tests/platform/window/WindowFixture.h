// One window for the drawing tests: an application of the given size with the input and
// interface systems (and any others a test adds between them), a window opened on it, and frames
// drawn at the fixed headless length so pictures repeat.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UISystem.h"
#include "platform/window/WindowRunner.h"

namespace window_test {

// The scene most drawing tests start from: a camera under a blue sky looking at a green ground,
// with a red box standing on it at `boxAt` (named "box").
inline void addBoxOnGround(platform::Scene& s, const platform::Vector3& boxAt) {
    using namespace platform;
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>().backgroundColor = {0.30f, 0.50f, 0.80f, 1.0f};
    cam.transform().setPosition({0, 3, -10});
    cam.transform().lookAt({0, 0.5f, 0});

    GameObject& ground = s.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    auto& g = ground.addComponent<MeshRenderer>();
    g.setBox({30, 1, 30});
    g.material.colour = {0.35f, 0.6f, 0.3f, 1};

    GameObject& box = s.createObject("box");
    box.transform().setPosition(boxAt);
    auto& b = box.addComponent<MeshRenderer>();
    b.setBox({1.5f, 1.5f, 1.5f});
    b.material.colour = {0.9f, 0.2f, 0.15f, 1};
}

class Window {
  public:
    // more adds the test's own systems after input and before the interface, in frame order.
    Window(int width, int height, const std::function<void(platform::Application&)>& more = {})
        : app(platform::ApplicationConfig{.headless = false, .width = width, .height = height}) {
        app.addSystem(std::make_unique<platform::InputSystem>());
        if (more) more(app);
        app.addSystem(std::make_unique<platform::UISystem>());
        config.width = width;
        config.height = height;
        config.vsync = false;
    }
    // False when no window could be opened (the caller skips): lastLine() says why.
    bool open(bool visible = true) {
        config.visible = visible;
        return runner.open(app, config);
    }
    static std::string lastLine() {
        return platform::Log::lines().empty() ? "" : platform::Log::lines().back().text;
    }
    platform::Picture frame() {
        runner.frame(app, true);
        return runner.lastFrame();
    }

    platform::Application app;
    platform::WindowConfig config;
    platform::WindowRunner runner;
};

}  // namespace window_test
