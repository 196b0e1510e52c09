// A convex hull around a set of points in the object's local space (chunks of buildings).
#pragma once

#include <vector>

#include "platform/physics/Collider.h"

namespace platform {

class ConvexCollider : public Cloneable<ConvexCollider, Collider> {
public:
    ConvexCollider() = default;
    explicit ConvexCollider(std::vector<Vector3> points) : points_(std::move(points)) {}

    ColliderShape shape() const override { return ColliderShape::Convex; }
    const std::vector<Vector3>& points() const { return points_; }
    // Fewer than four points, or non-finite ones, are refused with one error line.
    void setPoints(std::vector<Vector3> points);

private:
    std::vector<Vector3> points_;
};

}  // namespace platform
