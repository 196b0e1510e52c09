// Base of the collision shapes. A collider joins the Rigidbody on its own object (several
// colliders there make one compound body); a collider on an object without one is static.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Rigidbody;
namespace detail {
struct Record;
class WorldImpl;
}  // namespace detail

// An axis-aligned box in world space.
struct Bounds {
    Vector3 min{0.0f};
    Vector3 max{0.0f};
    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    bool contains(const Vector3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

enum class ColliderShape { Box, Sphere, Convex };

class Collider : public Component {
public:
    Collider() = default;
    ~Collider() override;

    virtual ColliderShape shape() const = 0;

    // A trigger reports overlaps and pushes nothing.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // Offset of the shape from the object's origin, in the object's local space (scaled with it).
    const Vector3& center() const { return center_; }
    void setCenter(const Vector3& center);

    // The Rigidbody this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; a collider outside the world gives its object's position.
    Bounds bounds() const;
    // True while the collider takes part in the simulation (enabled on an active object).
    bool isInWorld() const { return record_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    Collider(const Collider& other);
    // Shape settings changed: a collider in the world is rebuilt.
    void shapeChanged();

private:
    friend class detail::WorldImpl;
    bool isTrigger_ = false;
    Vector3 center_{0.0f};
    detail::Record* record_ = nullptr;  // the world's object this collider is part of
    int childIndex_ = 0;                // its place in a compound body
};

}  // namespace platform
