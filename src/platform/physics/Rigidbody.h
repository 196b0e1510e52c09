// A simulated body: the colliders on its object move with it. Dynamic bodies write their pose
// into the transform after each step, and are teleported when game code moves the transform;
// kinematic bodies follow their transform (a move becomes the body's velocity for that step).
// A switched-off Rigidbody leaves the world and its object's colliders stay as static ones.
// The centre of mass is the object's origin.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

namespace detail {
struct Record;
class WorldImpl;
}  // namespace detail

enum class ForceMode {
    Force,           // newtons, spread over the next step (mass counts)
    Impulse,         // newton seconds, at once (mass counts)
    VelocityChange,  // metres per second, at once (mass ignored)
    Acceleration,    // metres per second squared, over the next step (mass ignored)
};

class Rigidbody : public Cloneable<Rigidbody> {
  public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return mass_; }
    // Non-positive or non-finite masses are refused with one error line.
    void setMass(float mass);
    bool isKinematic() const { return isKinematic_; }
    // A body turned kinematic stops: its velocities are cleared.
    void setKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool use);
    // Linear and angular drag, per second (0 = none): v shrinks by drag * dt each step.
    float drag() const { return drag_; }
    void setDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float drag);
    // Contact solver passes wanted for this body; the world runs the most any body asks for.
    // Six by default: piles of debris look and settle the same as with more, for 0.75 of the work.
    static constexpr int defaultSolverIterations = 6;
    int solverIterations() const { return solverIterations_; }
    void setSolverIterations(int iterations);

    Vector3 velocity() const;
    void setVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second
    void setAngularVelocity(const Vector3& w);

    // Pushes the centre of mass; kinematic bodies and bodies outside the world ignore it.
    void addForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // A push away from center that falls off linearly to nothing at radius; upwardsModifier
    // lowers the centre for the direction only, so bodies are thrown upwards more.
    void addExplosionForce(float force, const Vector3& center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Bodies at rest fall asleep, kinematic ones too; moving a kinematic body wakes it. A loose
    // body still for half a second is frozen, and counts as asleep, until a moving body strikes
    // it, what it rests on goes, or game code pushes, moves or wakes it.
    bool isSleeping() const;
    void wakeUp();
    // Off by default. On, the body and the triggers riding it pass through other dynamic bodies
    // as if they were not there (no contact, no trigger entry) and meet only static colliders and
    // kinematic bodies: a shot can fly clear of loose debris while still striking what stands.
    // A change counts from the next step.
    bool passesThroughDynamic() const { return passesThroughDynamic_; }
    void setPassesThroughDynamic(bool on);
    // True while the body takes part in the simulation (enabled on an active object).
    bool isInWorld() const { return record_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    Rigidbody(const Rigidbody& other);

  private:
    friend class detail::WorldImpl;
    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    int solverIterations_ = defaultSolverIterations;
    bool passesThroughDynamic_ = false;
    // Kept while the body is outside the world, applied when it enters.
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    detail::Record* record_ = nullptr;
};

}  // namespace platform
