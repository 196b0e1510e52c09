// A simulated 2D body: the 2D colliders on its object move with it in the x-y plane. Dynamic
// bodies write their position and their turn about z into the transform after each step, and are
// teleported when game code moves the transform; kinematic bodies are placed where their
// transform is and move only by the velocity game code gives them. A switched-off Rigidbody2D
// leaves the world and its object's colliders stay as static ones.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

namespace detail {
struct Body2DRecord;
class World2D;
}  // namespace detail

enum class ForceMode2D {
    Force,    // newtons, spread over the next step (mass counts)
    Impulse,  // newton seconds, at once: velocity changes by impulse / mass
};

class Rigidbody2D : public Cloneable<Rigidbody2D> {
  public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;
    Rigidbody2D(const Rigidbody2D& other);

    float mass() const { return mass_; }
    // Non-positive or non-finite masses are refused with one error line.
    void setMass(float mass);
    bool isKinematic() const { return isKinematic_; }
    // A kinematic body ignores gravity, impulses and contacts, and keeps the velocity it is given.
    void setKinematic(bool kinematic);
    // How much of the world's gravity pulls this body (1 = all of it).
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);

    Vector2 velocity() const;
    void setVelocity(const Vector2& v);
    float angularVelocity() const;  // radians per second, counter-clockwise seen from -z
    void setAngularVelocity(float w);

    // Pushes the centre of mass; kinematic bodies and bodies outside the world ignore it.
    void addForce(const Vector2& force, ForceMode2D mode = ForceMode2D::Force);

    bool isAwake() const;
    // True while the body takes part in the simulation (enabled on an active object).
    bool isInWorld() const { return record_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class detail::World2D;
    float mass_ = 1.0f;
    bool isKinematic_ = false;
    float gravityScale_ = 1.0f;
    // Kept while the body is outside the world, applied when it enters.
    Vector2 velocity_{0.0f};
    float angularVelocity_ = 0.0f;
    detail::Body2DRecord* record_ = nullptr;
};

}  // namespace platform
