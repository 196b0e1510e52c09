// A circle-shaped 2D collider; under a non-uniform scale the larger of x and y sets its radius.
#pragma once

#include "platform/physics2d/Collider2D.h"

namespace platform {

class CircleCollider2D : public Cloneable<CircleCollider2D, Collider2D> {
  public:
    CircleCollider2D() = default;
    explicit CircleCollider2D(float radius) : radius_(radius) {}

    Collider2DShape shape() const override { return Collider2DShape::Circle; }
    float radius() const { return radius_; }
    // Non-positive or non-finite radii are refused with one error line.
    void setRadius(float radius);

  private:
    float radius_ = 0.5f;
};

}  // namespace platform
