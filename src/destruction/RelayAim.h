// Points the impact relay at the newest strike: it stands where the ball burst and looks at the
// piece the ball touched, so its chunk ray meets that piece even when the ball only grazed it.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Transform;
}

namespace topple {

class checkTrigger;

class RelayAim : public platform::Cloneable<RelayAim> {
  public:
    platform::Transform* muzzle = nullptr;  // where the shots come from
    // How far from the ball's centre a touched piece can be: the ball's trigger radius and some
    // slack for the step in which the touch was seen.
    float reach = 2.5f;
    float standOff = 3.0f;  // metres back from the strike that the relay's ray starts

    void update() override;

  private:
    // The strike the relay was last pointed at, so each strike is looked up once.
    const checkTrigger* aimedBall_ = nullptr;
    platform::Vector3 aimedPoint_{0.0f};
};

}  // namespace topple
