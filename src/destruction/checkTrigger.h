// On the ball: a touch of a building piece records the point, raises the shot flag for 0.1 s
// and bursts the ball; any solid contact bursts it too.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Math.h"

namespace topple {

class LevelSession;

class checkTrigger : public platform::Cloneable<checkTrigger> {
  public:
    static platform::Instance<checkTrigger> instance;
    // The ball's children that burst with it, by name: the scene may hang other things under it.
    static constexpr const char* burstEffects[] = {"Fire", "Smoke", "Dust", "Sparks", "Debris"};
    // The ball's position when it touched a piece. Written by this ball only; read by the relay's
    // aim and the shot feedback through `instance` (the newest ball).
    platform::Vector3 pos{0.0f};
    LevelSession* session = nullptr;  // the play the ball was fired in; handed over by the scene

    checkTrigger();
    // The published instance never outlives its component: a later scene sees null, not a dangling pointer.
    ~checkTrigger() override;
    void start() override;
    void onTriggerEnter(platform::Collider& other) override;
    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    void destruction();
    void destroyp();
};

}  // namespace topple
