// Play without a mouse: the arrow keys or a controller's left stick move the point aimed at, and
// Enter, A (or Space outside developer runs) fires there, as a pointer released there would.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace topple {

class KeyAim : public platform::Cloneable<KeyAim> {
  public:
    // Screen pixels a second the aim moves with a key held or the stick pushed all the way, and
    // how much faster with Shift or a stick held over for a while.
    static constexpr float speed = 420.0f;
    static constexpr float fastFactor = 3.0f;
    // One tap of an arrow moves the aim this far, so short taps still place it finely.
    static constexpr float step = 6.0f;

    // While this says no (a panel is open, the stage is over), the keys leave the pointer alone.
    std::function<bool()> playing;
    // H or the Y button: the stage's hint.
    std::function<void()> askHint;

    void update() override;
    platform::Vector2 aimPoint() const { return at_; }

  private:
    bool placed_ = false;
    bool pressed_ = false;  // a shot pressed in the last frame, released in this one
    float stickHeld_ = 0;   // seconds the stick has been pushed nearly all the way
    platform::Vector2 at_{0.0f};
};

}  // namespace topple
