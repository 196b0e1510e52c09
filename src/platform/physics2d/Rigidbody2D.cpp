// 2D body settings, velocities and forces, applied to the Box2D body while it is in the world.
#include "platform/physics2d/Rigidbody2D.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics2d/detail/World2D.h"

namespace platform {
namespace {
// Keeps a 2D body's settings and applies them to Box2D while the body is in the world. The fields
// velocity_ and angularVelocity_ hold the motion of a body outside the world; once record_ is set,
// Box2D's values are the ones read, and the world copies them back when the body leaves. Numeric
// setters log non-finite input and keep the old value, so it does not reach Box2D.
bool finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
}  // namespace

// record_ is not copied, so a copy starts outside the world and enters through its own onEnable().
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Cloneable<Rigidbody2D>(other),
      mass_(other.mass_),
      isKinematic_(other.isKinematic_),
      gravityScale_(other.gravityScale_),
      velocity_(other.velocity_),
      angularVelocity_(other.angularVelocity_) {}

// Uses bodyDestroyed() rather than bodyDisabled(), which would reach for the game object and
// attach its colliders again as static ones.
Rigidbody2D::~Rigidbody2D() {
    if (record_)
        if (auto* w = detail::currentWorld2D()) w->bodyDestroyed(*this);
}

void Rigidbody2D::setMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0) {
        Log::error("Rigidbody2D on '" + gameObject().path() + "': mass must be positive and finite");
        return;
    }
    mass_ = mass;
    if (auto* w = detail::currentWorld2D()) w->bodyMassChanged(*this);
}

// Turning kinematic drops the motion: the stored one here, Box2D's in bodyTypeChanged().
void Rigidbody2D::setKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (kinematic) {
        velocity_ = Vector2(0.0f);
        angularVelocity_ = 0;
    }
    if (auto* w = detail::currentWorld2D()) w->bodyTypeChanged(*this);
}

void Rigidbody2D::setGravityScale(float scale) {
    if (!std::isfinite(scale)) {
        Log::error("Rigidbody2D on '" + gameObject().path() + "': gravity scale must be finite");
        return;
    }
    gravityScale_ = scale;
    if (auto* w = detail::currentWorld2D()) w->bodyMassChanged(*this);
}

Vector2 Rigidbody2D::velocity() const {
    if (!record_) return velocity_;
    const b2Vec2 v = record_->b2->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(const Vector2& v) {
    if (!finite(v)) {
        Log::error("Rigidbody2D on '" + gameObject().path() + "': velocity must be finite");
        return;
    }
    velocity_ = v;
    if (record_) record_->b2->SetLinearVelocity(b2Vec2(v.x, v.y));
}

float Rigidbody2D::angularVelocity() const {
    return record_ ? record_->b2->GetAngularVelocity() : angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float w) {
    if (!std::isfinite(w)) {
        Log::error("Rigidbody2D on '" + gameObject().path() + "': angular velocity must be finite");
        return;
    }
    angularVelocity_ = w;
    if (record_) record_->b2->SetAngularVelocity(w);
}

void Rigidbody2D::addForce(const Vector2& force, ForceMode2D mode) {
    if (!record_ || isKinematic_) return;
    if (!finite(force)) {
        Log::error("Rigidbody2D on '" + gameObject().path() + "': force must be finite");
        return;
    }
    const b2Vec2 f(force.x, force.y);
    // An impulse of 6 on a mass of 2 changes the velocity by 3 at once; a force of 6 over a step
    // of 0.02 s changes it by 6 / 2 * 0.02 = 0.06. Both calls wake a sleeping body.
    if (mode == ForceMode2D::Impulse)
        record_->b2->ApplyLinearImpulseToCenter(f, true);
    else
        record_->b2->ApplyForceToCenter(f, true);
}

bool Rigidbody2D::isAwake() const {
    return record_ && record_->b2->IsAwake();
}

void Rigidbody2D::onEnable() {
    if (auto* w = detail::currentWorld2D()) w->bodyEnabled(*this);
}

void Rigidbody2D::onDisable() {
    if (auto* w = detail::currentWorld2D()) w->bodyDisabled(*this);
}

void Rigidbody2D::onDestroy() {
    onDisable();
}

}  // namespace platform
