// Launch arithmetic in single precision, in the order the launchers have always computed it, so
// that a play's world is the same to the bit.
#include "platform/physics/Ballistics.h"

#include <cmath>

namespace platform {

Ballistics::Horizontal Ballistics::horizontal(const Vector3& offset, float minLength) {
    const float d = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (d > minLength) return {Vector3(offset.x / d, 0.0f, offset.z / d), d};
    return {Vector3(0.0f), d};
}

Vector3 Ballistics::velocityThrough(const Vector3& target, const Vector3& origin, float time, float gravity) {
    const Vector3 offset = target - origin;
    const Horizontal h = horizontal(offset);
    const float s = h.distance / time;
    return Vector3(s * h.direction.x, offset.y / time + gravity * 0.5f * time, s * h.direction.z);
}

}  // namespace platform
