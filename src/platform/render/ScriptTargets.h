// The usual answers to a script's "aim" and "click": through the main camera, and to the
// control at an object path, where a finger would touch it.
#pragma once

namespace platform {

class InputSystem;

class ScriptTargets {
  public:
    // Gives input the camera's and the interface's answers (see ScriptPointer).
    static void connect(InputSystem& input);
};

}  // namespace platform
