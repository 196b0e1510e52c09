// One window for the drawing tests: an application of the given size with the input and
// interface systems (and any others a test adds between them), a window opened on it, and frames
// drawn at the fixed headless length so pictures repeat.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UISystem.h"
#include "platform/window/WindowRunner.h"

namespace window_test {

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
