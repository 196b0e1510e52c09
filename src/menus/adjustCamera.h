// Fixes the main camera's aspect ratio at 0.6, so every screen shape shows the same region.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class adjustCamera : public platform::Cloneable<adjustCamera> {
  public:
    static constexpr float aspect = 0.6f;
    void start() override;
};

}  // namespace topple
