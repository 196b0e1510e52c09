// Publishes the number of its object's direct children as the level's piece count.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class countchilds : public platform::Cloneable<countchilds> {
  public:
    void awake() override;
};

}  // namespace topple
