// Queries of the 2D physics world for game code.
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Physics2D {
  public:
    // The 2D world's gravity; (0, -9.81) when no 2D world runs.
    static Vector2 gravity();
};

}  // namespace platform
