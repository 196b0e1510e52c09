// The boot scene's script: first-launch set-up and the launch count, then the home screen.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class Menu0Script : public platform::Cloneable<Menu0Script> {
  public:
    void start() override;
};

}  // namespace topple
