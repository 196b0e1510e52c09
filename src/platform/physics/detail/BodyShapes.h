// Turning colliders and transforms into Bullet's terms: shapes at a scale, poses, placement
// stamps, damping, and the layer each Bullet object carries.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/detail/Record.h"
#include "platform/physics/detail/ShapeCache.h"

namespace platform::detail {

// Changes whenever the transform or any ancestor changes its local placement.
std::uint64_t placementStamp(const Transform& t);
btTransform poseOf(const GameObject& o);
Vector3 absScale(const Transform& t);
// The collider's Bullet shape at the given scale, boxes and spheres shared through `shapes`; null
// (one error line) when it has none.
std::shared_ptr<btCollisionShape> makeShape(const Collider& c, const Vector3& scale, ShapeCache& shapes);
// Bullet's damping per second that shrinks v by drag * dt in each step of dt.
float dampingFor(float drag);

// Bullet's user index of a record's object holds its object's layer, copied when the record is
// made and before every step, so that the layer test, asked for every pair in every step, reads
// nothing beyond the two Bullet objects. A layer changed by game code counts from the next step.
// True when the layer changed: which pairs collide may have changed with it.
inline bool copyLayer(const Record& r) {
    const int layer = r.gameObject->layer();
    if (r.object->getUserIndex() == layer) return false;
    r.object->setUserIndex(layer);
    return true;
}

}  // namespace platform::detail
