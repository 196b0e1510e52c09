// What a component learns when its object starts touching another in the 2D world: the other
// side, where they met and how fast.
#pragma once

#include "platform/core/Math.h"

namespace platform {

class Collider2D;
class GameObject;
class Rigidbody2D;

struct Collision2D {
    Collider2D* collider = nullptr;    // the other object's collider that was touched
    GameObject* gameObject = nullptr;  // the other object
    Rigidbody2D* rigidbody = nullptr;  // the other object's body; null for a static collider
    Vector2 relativeVelocity{0.0f};    // this object's velocity minus the other's, before the step
    Vector2 point{0.0f};               // average of the contact points
    Vector2 normal{0, 1};              // points away from the other object, towards this one
};

}  // namespace platform
