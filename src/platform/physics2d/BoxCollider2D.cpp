// The box's size setting.
#include "platform/physics2d/BoxCollider2D.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// Stores a new box size only when both sides are finite and above zero, then has a collider that
// is in the world rebuilt.
void BoxCollider2D::setSize(const Vector2& size) {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0 || size.y <= 0) {
        Log::error("BoxCollider2D on '" + gameObject().path() + "': size must be positive and finite");
        return;
    }
    size_ = size;
    shapeChanged();
}

}  // namespace platform
