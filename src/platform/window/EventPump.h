// Drains the window's event queue: pointer, buttons, wheel and keys go to the input feed; what
// concerns the window itself (closing, a new size, the full-screen and overlay keys) goes to it.
#pragma once

#include <functional>

namespace platform {

class InputSystem;

// The window's side of the events, called as each event arrives, so a resize or a toggled
// overlay counts for the events behind it in the same queue.
struct WindowEvents {
    std::function<int()> height;           // drawable rows: the input's origin is bottom left
    std::function<float()> pixelRatio;     // drawable pixels per window unit, which events come in
    std::function<bool()> overlayVisible;  // while it has the pointer, pointer events stay with it
    std::function<void()> closed;
    std::function<void()> resized;
    std::function<void()> exposed;           // the window lost what it showed and must be drawn again
    std::function<void()> toggleFullscreen;  // F11
    std::function<void()> toggleOverlay;     // F1
};

class EventPump {
  public:
    // Every pending event. input may be null: then only the window hears its own events.
    // imgui: the overlay's SDL backend is up and sees every event too.
    static void pump(InputSystem* input, bool imgui, const WindowEvents& window);
};

}  // namespace platform
