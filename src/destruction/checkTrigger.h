// On the ball: a touch of a building piece records the point, raises the shot flag for 0.1 s
// and bursts the ball; any solid contact bursts it too.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Math.h"

namespace topple {

class checkTrigger : public platform::Cloneable<checkTrigger> {
  public:
    static platform::Instance<checkTrigger> instance;
    platform::Vector3 pos{0.0f};  // the ball's position when it touched a piece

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
