// The arithmetic of launches under constant gravity that the game's launchers, the cannon's hint
// and the bot's planner share, so that none keeps a solver of its own.
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Ballistics {
  public:
    // The horizontal (x, z) part of an offset: its length and its unit direction, or no
    // direction when it is shorter than `minLength` (straight up or down).
    struct Horizontal {
        Vector3 direction;
        float distance;
    };
    static Horizontal horizontal(const Vector3& offset, float minLength = 1e-5f);

    // The launch velocity from origin that passes through target `time` seconds later, under a
    // downward gravity of magnitude `gravity`.
    static Vector3 velocityThrough(const Vector3& target, const Vector3& origin, float time, float gravity);
};

}  // namespace platform
