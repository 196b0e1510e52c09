// A ray in world space: origin and unit direction.
#pragma once

#include "platform/core/Math.h"

namespace platform {

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0, 0, 1};
    Vector3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
