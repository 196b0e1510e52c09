// Box collider settings.
#include "platform/physics/BoxCollider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// Checks all three axes before storing anything, so a refused size leaves the collider unchanged,
// and zero is accepted; a stored size goes on to shapeChanged.
void BoxCollider::setSize(const Vector3& size) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(size[i]) || size[i] < 0) {
            Log::error("BoxCollider on '" + gameObject().path() + "': size must be finite and not negative");
            return;
        }
    }
    size_ = size;
    shapeChanged();
}

}  // namespace platform
