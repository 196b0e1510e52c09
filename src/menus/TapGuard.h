// Keeps a panel's controls from taking a tap or a key for a moment after the panel appears: a
// finger already on its way to fire a shot must not land on the panel's Replay or Next.
#pragma once

#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace platform {
class Button;
}

namespace topple {

class TapGuard : public platform::Cloneable<TapGuard> {
  public:
    static constexpr float defaultSeconds = 0.4f;
    float seconds = defaultSeconds;  // of real time, so a paused or sped-up game guards alike

    void onEnable() override;
    void update() override;
    void onDisable() override;

    // True while the controls under this object take nothing.
    bool guarding() const { return guarding_; }

  private:
    void hold();
    void release();

    struct Held {
        platform::Button* button;
        bool interactable;
        platform::Color disabled;
    };
    std::vector<Held> held_;
    float since_ = 0;
    bool guarding_ = false;
};

}  // namespace topple
