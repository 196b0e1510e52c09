// Base of the 2D collision shapes. A collider joins the Rigidbody2D on its own object (several
// colliders there make one body); a collider on an object without one is static. Shapes lie in
// the world's x-y plane; the object's z is kept as it is and never simulated.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Rigidbody2D;
namespace detail {
struct Body2DRecord;
class World2D;
}  // namespace detail

enum class Collider2DShape { Circle, Box };

class Collider2D : public Component {
  public:
    Collider2D() = default;
    ~Collider2D() override;

    virtual Collider2DShape shape() const = 0;

    // A trigger reports overlaps and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's local x-y (scaled with it).
    const Vector2& offset() const { return offset_; }
    void setOffset(const Vector2& offset);
    // Sliding friction and bounciness, 0 and up.
    float friction() const { return friction_; }
    void setFriction(float friction);
    float bounciness() const { return bounciness_; }
    void setBounciness(float bounciness);

    // The Rigidbody2D this collider moves with, or null for a static collider.
    Rigidbody2D* attachedRigidbody() const;
    // True while the collider takes part in the simulation (enabled on an active object).
    bool isInWorld() const { return record_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    Collider2D(const Collider2D& other);
    // Shape settings changed: a collider in the world is rebuilt.
    void shapeChanged();

  private:
    friend class detail::World2D;
    bool isTrigger_ = false;
    Vector2 offset_{0.0f};
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
    detail::Body2DRecord* record_ = nullptr;  // the world's body this collider is part of
    void* fixture_ = nullptr;                 // its Box2D fixture, opaque here
};

}  // namespace platform
