// The Escape key of a screen: it closes whatever lies on top (the video, a service's own screen,
// a question the screen asked), and only when nothing does, it takes the screen's own way back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class GameObject;
}

namespace topple {

class BackKey : public platform::Cloneable<BackKey> {
  public:
    // The screen's way back: a method of target called by name, as a control's click is.
    platform::Component* target = nullptr;
    std::string method;
    // Or a way back of the screen's own making, called when set.
    std::function<void()> action;
    // A question or panel the screen shows on top; while it is shown, Escape calls its own close.
    struct Layer {
        platform::GameObject* object = nullptr;
        std::function<void()> close;
    };
    std::vector<Layer> layers;

    BackKey();
    void update() override;

    // What one press of Escape does now, as update() would on a key press; true when it did something.
    bool back();
};

}  // namespace topple
