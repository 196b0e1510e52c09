// What game code reads of the pointer and the keyboard in the current frame. Without an input
// system everything reads as untouched: pointer at the origin, nothing held.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Key.h"

namespace platform {

class Input {
  public:
    // What the player used last: the pointer (mouse, touch), the keyboard or a controller.
    enum class Device { Pointer, Keys, Pad };
    static Device lastDevice();
    // A controller's left stick, -1..1 each way (y up); 0 at rest or without one.
    static Vector2 padStick();
    // Buttons: 0 primary (the mouse's left, a touch), 1 secondary, 2 middle.
    static constexpr int buttonCount = 3;

    // The pointer in screen pixels, origin bottom left.
    static Vector2 mousePosition();
    // Held now.
    static bool getMouseButton(int button);
    // Went down, or up, during this frame; both can be true when a tap lasted less than a frame.
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    // Wheel movement this frame (y positive: away from the user).
    static Vector2 mouseScrollDelta();

    static bool getKey(Key key);
    static bool getKeyDown(Key key);
    static bool getKeyUp(Key key);
    // By name ("W", "Space", "F1"); an unknown name reads false and logs one error line per name.
    static bool getKey(std::string_view name);
    static bool getKeyDown(std::string_view name);
    static bool anyKeyDown();

    // Text typed during this frame (UTF-8, as the keyboard's layout makes it) and the paths of
    // files dropped on the window: what a text field and a drop target read.
    static const std::string& typedText();
    static const std::vector<std::string>& droppedFiles();
};

}  // namespace platform
