// Conversions between the engine's maths types and Bullet's (private to the physics layer).
#pragma once

#include <LinearMath/btTransform.h>

#include "platform/core/Math.h"

namespace platform::detail {

inline btVector3 toBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion toQuat(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const Vector3& p, const Quaternion& q) { return btTransform(toBt(q), toBt(p)); }
inline Matrix4 toMatrix(const btTransform& t) {
    return glm::translate(Matrix4(1.0f), toVec(t.getOrigin())) * glm::mat4_cast(toQuat(t.getRotation()));
}

}  // namespace platform::detail
