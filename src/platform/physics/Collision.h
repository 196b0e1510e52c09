// What a component learns when its object starts touching another: the other side, the contact
// points and how hard the two met.
#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vector3 point{0.0f};
    Vector3 normal{0, 1, 0};  // points away from the other object, towards this one
    float separation = 0;     // negative while the two interpenetrate
};

struct Collision {
    Collider* collider = nullptr;      // the other object's collider that was touched
    GameObject* gameObject = nullptr;  // the other object
    Rigidbody* rigidbody = nullptr;    // the other object's body; null for a static collider
    Vector3 relativeVelocity{0.0f};    // this object's velocity minus the other's, before the step
    std::vector<ContactPoint> contacts;
    Vector3 impulse{0.0f};  // total impulse the step applied to this object at the contact
};

}  // namespace platform
