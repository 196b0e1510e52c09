// A trigger that switches its own box collider off for good when anything enters it.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class checkBuildingparts : public platform::Cloneable<checkBuildingparts> {
  public:
    void onTriggerEnter(platform::Collider& other) override;
};

}  // namespace topple
