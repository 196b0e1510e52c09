// Screen size: the running application's configuration unless the window has reported its own.
#include "platform/render/Screen.h"

#include "platform/core/Application.h"

namespace platform {
namespace {
// A size set by the window belongs to the application that was running then; the next one
// (every test makes its own) starts again from its configuration.
struct Override {
    const Application* app = nullptr;
    int width = 0;
    int height = 0;
};
Override override_;

bool overridden() { return Application::exists() && override_.app == &Application::current(); }
}  // namespace

int Screen::width() {
    if (overridden()) return override_.width;
    return Application::exists() ? Application::current().config().width : ApplicationConfig{}.width;
}

int Screen::height() {
    if (overridden()) return override_.height;
    return Application::exists() ? Application::current().config().height : ApplicationConfig{}.height;
}

void Screen::setSize(int width, int height) {
    if (!Application::exists() || width <= 0 || height <= 0) return;
    override_ = {&Application::current(), width, height};
}

}  // namespace platform
