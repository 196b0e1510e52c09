// Mesh description of a MeshRenderer; the drawing lives in the renderer.
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/core/FieldVisitor.h"

namespace platform {

void MeshRenderer::setBox(const Vector3& size) {
    shape_ = MeshShape::Box;
    size_ = size;
    // Gives up this renderer's share of the hull points; other renderers holding the same set keep
    // it.
    hull_.reset();
}

void MeshRenderer::setSphere(float radius) {
    shape_ = MeshShape::Sphere;
    // size_ holds full extents, so a radius of 0.5 becomes 1 on each axis, and radius() halves it
    // again.
    size_ = Vector3(2.0f * radius);
    hull_.reset();
}

void MeshRenderer::setEllipsoid(const Vector3& size) {
    shape_ = MeshShape::Sphere;
    size_ = size;
    hull_.reset();
}

void MeshRenderer::setCylinder(float radius, float height) {
    shape_ = MeshShape::Cylinder;
    size_ = Vector3(2.0f * radius, height, 2.0f * radius);
    hull_.reset();
}

void MeshRenderer::setCone(float radius, float height) {
    shape_ = MeshShape::Cone;
    size_ = Vector3(2.0f * radius, height, 2.0f * radius);
    hull_.reset();
}

void MeshRenderer::setConvexHull(std::vector<Vector3> points) {
    // Moves the points into a shared, read-only set of their own. Two calls with equal points
    // still make two separate sets; to share one, pass the same pointer to the overload below.
    setConvexHull(std::make_shared<const std::vector<Vector3>>(std::move(points)));
}

void MeshRenderer::setConvexHull(std::shared_ptr<const std::vector<Vector3>> points) {
    shape_ = MeshShape::ConvexHull;
    hull_ = std::move(points);
    // Hull points are already in object space at full size, so a size left from an earlier shape
    // must not stretch them.
    size_ = Vector3(1.0f);
}

void MeshRenderer::inspect(FieldVisitor& v) {
    // Indexed by the enum's value, so the names must keep the order of MeshShape and grow with it.
    static constexpr const char* shapes[] = {"box", "sphere", "cylinder", "cone", "convex hull"};
    v.readOnly("shape", shapes[static_cast<int>(shape_)]);
    if (shape_ == MeshShape::ConvexHull)
        v.readOnly("hull points", hull_ ? std::to_string(hull_->size()) : "none");
    else
        v.field("size", size_);
    v.field("colour", material.colour);
    v.field("roughness", material.roughness);
    v.field("selfLit", material.selfLit);
    v.field("castShadows", castShadows);
}

Vector3 MeshRenderer::meshScale() const {
    return shape_ == MeshShape::ConvexHull ? Vector3(1.0f) : size_;
}

}  // namespace platform
