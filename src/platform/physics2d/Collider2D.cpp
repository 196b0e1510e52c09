// 2D collider settings and their hand-over to the 2D world.
#include "platform/physics2d/Collider2D.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics2d/detail/World2D.h"

namespace platform {

// Holds the settings shared by the 2D shapes and passes enabling, disabling and changes on to the
// running 2D world. The world fills in record_ and fixture_ while the collider takes part, so a
// null record_ means it is not simulated. Setters store the value and call shapeChanged(), which
// does nothing for a collider outside the world. A copy takes the settings but neither pointer, so
// it starts outside.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      isTrigger_(other.isTrigger_),
      offset_(other.offset_),
      friction_(other.friction_),
      bounciness_(other.bounciness_) {}

// The record and the fixture's user data point at this object, so both must let go of it before
// its memory goes.
Collider2D::~Collider2D() {
    if (record_)
        if (auto* w = detail::currentWorld2D()) w->colliderDisabled(*this);
}

// An unchanged flag returns early and saves a rebuild of the fixture.
void Collider2D::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider2D::setOffset(const Vector2& offset) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) {
        Log::error("Collider2D on '" + gameObject().path() + "': offset must be finite");
        return;
    }
    offset_ = offset;
    shapeChanged();
}

void Collider2D::setFriction(float friction) {
    if (!std::isfinite(friction) || friction < 0) {
        Log::error("Collider2D on '" + gameObject().path() + "': friction must be finite and not negative");
        return;
    }
    friction_ = friction;
    shapeChanged();
}

void Collider2D::setBounciness(float bounciness) {
    if (!std::isfinite(bounciness) || bounciness < 0) {
        Log::error("Collider2D on '" + gameObject().path() + "': bounciness must be finite and not negative");
        return;
    }
    bounciness_ = bounciness;
    shapeChanged();
}

void Collider2D::shapeChanged() {
    if (record_)
        if (auto* w = detail::currentWorld2D()) w->colliderChanged(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return record_ ? record_->body : nullptr;
}

void Collider2D::onEnable() {
    if (auto* w = detail::currentWorld2D()) w->colliderEnabled(*this);
}

void Collider2D::onDisable() {
    if (auto* w = detail::currentWorld2D()) w->colliderDisabled(*this);
}

void Collider2D::onDestroy() {
    onDisable();
}

}  // namespace platform
