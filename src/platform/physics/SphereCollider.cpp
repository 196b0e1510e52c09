// Sphere collider settings.
#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// Stores a new radius and then reports the change through shapeChanged(), in that order; a refused
// value leaves the old radius, and zero is accepted.
void SphereCollider::setRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0) {
        Log::error("SphereCollider on '" + gameObject().path() + "': radius must be finite and not negative");
        return;
    }
    radius_ = radius;
    shapeChanged();
}

}  // namespace platform
