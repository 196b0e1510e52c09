// On the ball: notes what the ball met first in the level session's record of its shot, and
// lets it fly through loose pieces until it is clear of the muzzle.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace topple {

class LevelSession;

class BallFlight : public platform::Cloneable<BallFlight> {
  public:
    LevelSession* session = nullptr;  // the play the ball was fired in; handed over by the scene

    // Called by the cannon on the ball it has just placed at the muzzle with this velocity, as
    // shot number `shot` of the session.
    void launch(int shot, const platform::Vector3& muzzle, const platform::Vector3& velocity);

    void update() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    void met(const platform::GameObject& other);

    int shot_ = -1;
    platform::Vector3 muzzle_{0.0f};
    platform::Vector3 velocity_{0.0f};
    std::uint64_t launchStep_ = 0;  // the physics world's step count when it left
    bool metSomething_ = false;
};

}  // namespace topple
