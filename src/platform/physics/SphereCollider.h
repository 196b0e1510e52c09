// A sphere-shaped collider; under a non-uniform scale the largest axis sets its radius.
#pragma once

#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius) : radius_(radius) {}

    ColliderShape shape() const override { return ColliderShape::Sphere; }
    float radius() const { return radius_; }
    // Negative or non-finite radii are refused with one error line.
    void setRadius(float radius);

private:
    float radius_ = 0.5f;
};

}  // namespace platform
