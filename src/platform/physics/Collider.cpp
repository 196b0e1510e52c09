// Collider settings and their hand-over to the physics world.
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/WorldImpl.h"

namespace platform {

// Holds the settings shared by all colliders and tells the current physics world when one is
// enabled, disabled or changed. record_ is only read here: while it is null, changed settings are
// just stored. A copy takes the settings but not record_ or childIndex_, so it starts outside the
// world.
Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_), center_(other.center_) {}

// The derived part is already gone here, so colliderDisabled must not call shape() on this
// collider.
Collider::~Collider() {
    if (record_)
        if (auto* w = detail::currentWorld()) w->colliderDisabled(*this);
}

void Collider::setTrigger(bool trigger) {
    // Setting the same value again costs no rebuild.
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setCenter(const Vector3& center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
        Log::error("Collider on '" + gameObject().path() + "': centre must be finite");
        return;
    }
    center_ = center;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (record_)
        if (auto* w = detail::currentWorld()) w->colliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return record_ ? record_->body : nullptr; }

Bounds Collider::bounds() const {
    const btCollisionShape* shape = nullptr;
    btTransform t;
    auto* w = detail::currentWorld();
    // Without a world or a shape in it, the result is a box of zero size.
    if (!w || !w->colliderShape(*this, shape, t)) {
        const Vector3 p = gameObject().transform().position();
        return {p, p};
    }
    btVector3 lo, hi;
    shape->getAabb(t, lo, hi);
    return {detail::toVec(lo), detail::toVec(hi)};
}

void Collider::onEnable() {
    if (auto* w = detail::currentWorld()) w->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (auto* w = detail::currentWorld()) w->colliderDisabled(*this);
}

void Collider::onDestroy() { onDisable(); }

}  // namespace platform
