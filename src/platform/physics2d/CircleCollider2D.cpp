// The circle's radius setting.
#include "platform/physics2d/CircleCollider2D.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// Keeps the old radius when the new one is zero, negative or not finite; an accepted one rebuilds
// a collider that is in the world.
void CircleCollider2D::setRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0) {
        Log::error("CircleCollider2D on '" + gameObject().path() + "': radius must be positive and finite");
        return;
    }
    radius_ = radius;
    shapeChanged();
}

}  // namespace platform
