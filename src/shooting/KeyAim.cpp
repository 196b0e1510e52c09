// The aim is the pointer itself, moved by the game: the cannon, its marker, the hint and the
// replay all see an aim and a release as they would from a mouse.
#include "shooting/KeyAim.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"

namespace topple {

using namespace platform;

void KeyAim::update() {
    InputSystem* input = InputSystem::current();
    if (!input) return;
    if (pressed_) {
        input->pushGameButton(false);
        pressed_ = false;
    }
    if (playing && !playing()) return;

    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const bool left = Input::getKey(Key::LeftArrow), right = Input::getKey(Key::RightArrow);
    const bool up = Input::getKey(Key::UpArrow), down = Input::getKey(Key::DownArrow);
    const Vector2 keys{static_cast<float>(right) - static_cast<float>(left),
                       static_cast<float>(up) - static_cast<float>(down)};
    const Vector2 stick = Input::padStick();
    const bool moving = keys != Vector2(0.0f) || stick != Vector2(0.0f);
    const bool fire = Input::getKeyDown(Key::Return) || Input::getKeyDown(Key::PadA) ||
                      // Space belongs to the developer keys in developer runs.
                      (!Application::isDevelopmentBuild() && Input::getKeyDown(Key::Space));
    if (!moving && !fire) {
        stickHeld_ = 0;
        if (Input::getKeyDown(Key::H) || Input::getKeyDown(Key::PadY))
            if (askHint) askHint();
        return;
    }
    // The aim starts where the pointer last was, or mid-screen when it has not been seen there.
    if (!placed_ || Input::lastDevice() == Input::Device::Pointer) {
        const Vector2 p = Input::mousePosition();
        at_ = p.x > 0 && p.y > 0 && p.x < w && p.y < h ? p : Vector2(w * 0.5f, h * 0.5f);
        placed_ = true;
    }
    const float dt = Time::unscaledDeltaTime();
    const bool shift = Input::getKey(Key::LeftShift) || Input::getKey(Key::RightShift);
    stickHeld_ = std::max(std::abs(stick.x), std::abs(stick.y)) > 0.9f ? stickHeld_ + dt : 0.0f;
    Vector2 move = keys * speed * dt * (shift ? fastFactor : 1.0f);
    for (int axis = 0; axis < 2; ++axis) {
        const bool tapped = axis == 0
                                ? (Input::getKeyDown(Key::LeftArrow) || Input::getKeyDown(Key::RightArrow))
                                : (Input::getKeyDown(Key::UpArrow) || Input::getKeyDown(Key::DownArrow));
        if (tapped)
            move[axis] = keys[axis] * std::max(std::abs(move[axis]), step * (shift ? fastFactor : 1.0f));
    }
    move += stick * speed * dt * (stickHeld_ > 0.6f ? fastFactor : 1.0f);
    at_ = {std::clamp(at_.x + move.x, 0.0f, w - 1), std::clamp(at_.y + move.y, 0.0f, h - 1)};
    input->pushGamePointer(at_.x, at_.y);
    if (fire) {
        input->pushGameButton(true);
        pressed_ = true;
    }
}

}  // namespace topple
