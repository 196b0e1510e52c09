// The privacy-policy screen's script: its one control leads back to the home screen.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class PolicyScript : public platform::Cloneable<PolicyScript> {
  public:
    PolicyScript();
    // Back control: opens the home screen.
    void goParameters();
};

}  // namespace topple
