// The wishes live in the running application, so no run hears another's window.
#include "platform/window/WindowControl.h"

#include "platform/core/Application.h"

namespace platform {

// Stores the latest wishes and forwards them to whatever setters are attached. A wish is stored
// before its setter runs, and detaching leaves it in place; attaching does not replay earlier
// ones.
WindowControl& WindowControl::current() {
    return Application::running("the window's control").values().get<WindowControl>();
}

void WindowControl::requestFullscreen(bool on) {
    fullscreenWish_ = on;
    if (setFullscreen_) setFullscreen_(on);
}

void WindowControl::requestFrameCap(int fps) {
    frameCapWish_ = fps;
    if (setFrameCap_) setFrameCap_(fps);
}

void WindowControl::attach(std::function<void(bool)> setFullscreen, std::function<void(int)> setFrameCap) {
    setFullscreen_ = std::move(setFullscreen);
    setFrameCap_ = std::move(setFrameCap);
}

void WindowControl::detach() {
    setFullscreen_ = nullptr;
    setFrameCap_ = nullptr;
}

// Records the state without calling the setter, since the window has already switched.
void WindowControl::fullscreenChanged(bool on) {
    fullscreenWish_ = on;
    if (onFullscreenChanged) onFullscreenChanged(on);
}

}  // namespace platform
