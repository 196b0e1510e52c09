// A box-shaped collider: size along the object's local axes, before scaling.
#pragma once

#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    BoxCollider() = default;
    explicit BoxCollider(const Vector3& size) : size_(size) {}

    ColliderShape shape() const override { return ColliderShape::Box; }
    const Vector3& size() const { return size_; }
    // Negative or non-finite sizes are refused with one error line.
    void setSize(const Vector3& size);

private:
    Vector3 size_{1.0f};
};

}  // namespace platform
