// Keeps its object level while its parent turns: the cannon's carriage under the turning barrel.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class KeepUpright : public platform::Cloneable<KeepUpright> {
  public:
    void start() override;
    void update() override;
};

}  // namespace topple
