// Rigid body settings, velocities and forces, applied to the Bullet body while it is in the world.
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/RestingBodies.h"
#include "platform/physics/detail/WorldImpl.h"

namespace platform {
namespace {
bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// record_ is left out on purpose of the copied members and starts as null: a copy is not in the
// world until it is enabled itself, and two bodies must not share one record.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Cloneable<Rigidbody>(other),
      mass_(other.mass_),
      isKinematic_(other.isKinematic_),
      useGravity_(other.useGravity_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      solverIterations_(other.solverIterations_),
      passesThroughDynamic_(other.passesThroughDynamic_),
      velocity_(other.velocity_),
      angularVelocity_(other.angularVelocity_) {}

Rigidbody::~Rigidbody() {
    // The world is told only if it still holds a record for this body, and only if a world still
    // runs.
    if (record_)
        if (auto* w = detail::currentWorld()) w->bodyDestroyed(*this);
}

void Rigidbody::setMass(float mass) {
    // The finite test is needed beside the comparison, since NaN <= 0 is false and would slip
    // through.
    if (!std::isfinite(mass) || mass <= 0) {
        Log::error("Rigidbody on '" + gameObject().path() + "': mass must be positive and finite");
        return;
    }
    mass_ = mass;
    if (record_) detail::RestingBodies::thaw(*record_);
    // A kinematic body or one outside the world just stores the mass, because Bullet treats any
    // non-zero mass as a movable body.
    if (record_ && !isKinematic_) {
        btRigidBody* b = record_->rigid();
        btVector3 inertia(0, 0, 0);
        // Inertia comes from the shape, so a body without colliders keeps zero, which Bullet reads
        // as no turning under torque.
        if (!record_->parts.empty()) b->getCollisionShape()->calculateLocalInertia(mass, inertia);
        b->setMassProps(mass, inertia);
        // setMassProps changes only the local inertia; the world-space tensor is derived from it
        // and must be refreshed afterwards.
        b->updateInertiaTensor();
        b->activate(true);
    }
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    // Changed before the world is notified, since bodyChanged gets nothing but the body itself.
    // The cleared velocities also keep an old speed from coming back when the body turns dynamic
    // again.
    isKinematic_ = kinematic;
    if (kinematic) velocity_ = angularVelocity_ = Vector3(0.0f);
    if (record_)
        if (auto* w = detail::currentWorld()) w->bodyChanged(*this);
}

void Rigidbody::setUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    if (auto* w = detail::currentWorld()) w->bodyGravityChanged(*this);
}

void Rigidbody::setDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::error("Rigidbody on '" + gameObject().path() + "': drag must be finite and not negative");
        return;
    }
    drag_ = drag;
    if (auto* w = detail::currentWorld()) w->bodyDampingChanged(*this);
}

void Rigidbody::setAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::error("Rigidbody on '" + gameObject().path() +
                   "': angular drag must be finite and not negative");
        return;
    }
    angularDrag_ = drag;
    if (auto* w = detail::currentWorld()) w->bodyDampingChanged(*this);
}

void Rigidbody::setPassesThroughDynamic(bool on) {
    if (on == passesThroughDynamic_) return;
    passesThroughDynamic_ = on;
    if (auto* w = detail::currentWorld()) w->bodyPassingChanged(*this);
}

// The world is told without naming a body because its pass count is the maximum over all bodies:
// lowering this one from 10 to 6 changes nothing while another still asks for 10.
void Rigidbody::setSolverIterations(int iterations) {
    if (iterations < 1) {
        Log::error("Rigidbody on '" + gameObject().path() + "': solver iterations must be at least 1");
        return;
    }
    solverIterations_ = iterations;
    if (auto* w = detail::currentWorld()) w->solverIterationsChanged();
}

// Inside the world Bullet's value is the live one; the stored member answers only while there is
// no record.
Vector3 Rigidbody::velocity() const {
    return record_ ? detail::toVec(record_->rigid()->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vector3& v) {
    if (!finite(v)) {
        Log::error("Rigidbody on '" + gameObject().path() + "': velocity must be finite");
        return;
    }
    // Kinematic bodies get their velocity from the movement of their transform, so a value set by
    // hand is dropped without an error.
    if (isKinematic_) return;
    velocity_ = v;
    if (record_) {
        record_->rigid()->setLinearVelocity(detail::toBt(v));
        // Setting a velocity does not wake a sleeping Bullet body, and a sleeping one would not
        // move.
        record_->rigid()->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    return record_ ? detail::toVec(record_->rigid()->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
    if (!finite(w)) {
        Log::error("Rigidbody on '" + gameObject().path() + "': angular velocity must be finite");
        return;
    }
    if (isKinematic_) return;
    angularVelocity_ = w;
    if (record_) {
        record_->rigid()->setAngularVelocity(detail::toBt(w));
        record_->rigid()->activate(true);
    }
}

void Rigidbody::addForce(const Vector3& force, ForceMode mode) {
    if (!record_ || isKinematic_) return;
    if (!finite(force)) {
        Log::error("Rigidbody on '" + gameObject().path() + "': force must be finite");
        return;
    }
    // A frozen body is released first, so that the push acts on a loose one.
    detail::RestingBodies::thaw(*record_);
    btRigidBody* b = record_->rigid();
    const btVector3 f = detail::toBt(force);
    // The two force modes add to what the next step integrates, while the other two change the
    // velocity at once.
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's later division: 3 m/s² on a mass of 2 is a
            // force of 6, which again yields 3.
            b->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + f);
            break;
    }
    b->activate(true);
}

// With force 100, radius 10, upwardsModifier 3, the centre at the origin and the body at (4, 0,
// 0), the distance 4 leaves 60 and the direction is (4, 3, 0) / 5, so addForce gets (48, 36, 0). A
// non-finite result is refused there.
void Rigidbody::addExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!record_ || isKinematic_ || !(radius > 0)) return;
    const Vector3 at = detail::toVec(record_->rigid()->getCenterOfMassPosition());
    const float distance = glm::length(at - center);
    if (distance > radius) return;
    // The push is measured from the true centre; only its direction sees the lowered one.
    Vector3 direction = at - (center - Vector3(0, upwardsModifier, 0));
    const float len = glm::length(direction);
    // A body right at the lowered centre has no direction to be pushed in, so it goes straight up
    // instead of dividing by almost zero.
    direction = len > 1e-6f ? direction / len : Vector3(0, 1, 0);
    addForce(direction * (force * (1.0f - distance / radius)), mode);
}

bool Rigidbody::isSleeping() const {
    return record_ && record_->object->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    // The true forces the wake-up; without it Bullet ignores the call for kinematic bodies, which
    // can sleep as well.
    if (record_) record_->rigid()->activate(true);
}

void Rigidbody::onEnable() {
    if (auto* w = detail::currentWorld()) w->bodyEnabled(*this);
}

void Rigidbody::onDisable() {
    if (auto* w = detail::currentWorld()) w->bodyDisabled(*this);
}

// Destruction leaves the world by the same path as switching off.
void Rigidbody::onDestroy() {
    onDisable();
}

}  // namespace platform
