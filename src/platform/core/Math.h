// Vector and rotation types of the engine: single-precision, y up, right-handed (GLM).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// Rotation from Euler angles in degrees, applied about z, then x, then y (as editors show them).
Quaternion eulerDegrees(const Vector3& degrees);
// Rotation whose forward (+z) looks along direction, keeping up as close to `up` as possible.
Quaternion lookRotation(const Vector3& direction, const Vector3& up = Vector3(0, 1, 0));

}  // namespace platform
