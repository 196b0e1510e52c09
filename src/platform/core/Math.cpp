// Rotation helpers shared by transforms, cameras and game code.
#include "platform/core/Math.h"

#include <cmath>

namespace platform {

Quaternion eulerDegrees(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;
}

Quaternion lookRotation(const Vector3& direction, const Vector3& up) {
    const float len = glm::length(direction);
    if (!(len > 1e-6f)) return Quaternion(1, 0, 0, 0);
    const Vector3 f = direction / len;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(0, 0, 1), f);  // looking straight up or down
    if (glm::length(r) < 1e-6f) r = Vector3(1, 0, 0);
    r = glm::normalize(r);
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace platform
