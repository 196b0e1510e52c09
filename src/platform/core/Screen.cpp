// Screen size: the running application's, which the window updates when it is resized.
#include "platform/core/Screen.h"

#include "platform/core/Application.h"

namespace platform {

int Screen::width() {
    return Application::exists() ? Application::current().config().width : ApplicationConfig{}.width;
}

int Screen::height() {
    return Application::exists() ? Application::current().config().height : ApplicationConfig{}.height;
}

void Screen::setSize(int width, int height) {
    if (Application::exists()) Application::current().setScreenSize(width, height);
}

float Screen::uiScale() {
    return Application::exists() ? Application::current().config().uiScale : ApplicationConfig{}.uiScale;
}

void Screen::setUiScale(float scale) {
    if (Application::exists()) Application::current().setUiScale(scale);
}

}  // namespace platform
