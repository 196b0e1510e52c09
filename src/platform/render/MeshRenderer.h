// Draws its object's mesh: a box, sphere, cylinder, cone or convex hull with a simple material.
// Copies of one template share their hull points, so the renderer batches them as one mesh.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

enum class MeshShape { Box, Sphere, Cylinder, Cone, ConvexHull };

// Colour in 0..1 sRGB with alpha, and how glossy the surface is (0 mirror-like, 1 chalk).
struct Material {
    Vector4 colour{0.8f, 0.8f, 0.8f, 1.0f};
    float roughness = 0.7f;
    float selfLit = 0.0f;  // 0 lit by the sun and sky, 1 its own colour whatever the light (painted scenery)
};

class MeshRenderer : public Cloneable<MeshRenderer> {
  public:
    MeshRenderer() = default;

    // A box of full extents `size` centred on the object.
    void setBox(const Vector3& size);
    void setSphere(float radius);
    // A sphere stretched to full extents `size` along the object's axes.
    void setEllipsoid(const Vector3& size);
    // Upright along the object's y axis, centred on the object.
    void setCylinder(float radius, float height);
    // Base at -height/2, apex at +height/2.
    void setCone(float radius, float height);
    // The convex hull of the points (object space); fewer than four points draws nothing.
    void setConvexHull(std::vector<Vector3> points);
    // Shares an existing point set, so every user is drawn in one batch.
    void setConvexHull(std::shared_ptr<const std::vector<Vector3>> points);

    MeshShape shape() const { return shape_; }
    const Vector3& size() const { return size_; }
    float radius() const { return size_.x * 0.5f; }
    const std::shared_ptr<const std::vector<Vector3>>& hullPoints() const { return hull_; }
    // The mesh's extents in object space: the scale applied to the unit mesh of its shape.
    Vector3 meshScale() const;

    Material material;
    bool castShadows = true;

    void inspect(FieldVisitor& visitor) override;

  private:
    MeshShape shape_ = MeshShape::Box;
    Vector3 size_{1.0f};  // box extents; sphere, cylinder, cone: diameter, height, diameter
    std::shared_ptr<const std::vector<Vector3>> hull_;
};

}  // namespace platform
