// A trigger volume that collects the distinct layer-31 colliders staying inside it.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace platform {
class Collider;
}

namespace topple {

class layerCheck : public platform::Cloneable<layerCheck> {
  public:
    static constexpr int collectedLayer = 31;
    static platform::Instance<layerCheck> instance;

    std::vector<platform::Collider*> triggeredObjects;

    layerCheck();
    // The published instance never outlives its component: a later scene sees null, not a dangling pointer.
    ~layerCheck() override;
    void onEnable() override;
    void start() override;
    void onTriggerStay(platform::Collider& other) override;

  private:
    void falsedestroy();
};

}  // namespace topple
