// A box-shaped 2D collider: width and height along the object's local x and y, before scaling.
#pragma once

#include "platform/physics2d/Collider2D.h"

namespace platform {

class BoxCollider2D : public Cloneable<BoxCollider2D, Collider2D> {
  public:
    BoxCollider2D() = default;
    explicit BoxCollider2D(const Vector2& size) : size_(size) {}

    Collider2DShape shape() const override { return Collider2DShape::Box; }
    const Vector2& size() const { return size_; }
    // Non-positive or non-finite sizes are refused with one error line.
    void setSize(const Vector2& size);

  private:
    Vector2 size_{1.0f};
};

}  // namespace platform
