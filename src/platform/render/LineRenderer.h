// A polyline in world space (or in its object's space): the trajectory preview, aim guides.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class LineRenderer : public Cloneable<LineRenderer> {
  public:
    std::vector<Vector3> positions;
    float width = 0.1f;  // world units, facing the camera
    Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool useWorldSpace = true;  // false: positions are in the object's space

    void setPositions(std::vector<Vector3> points) { positions = std::move(points); }
    int positionCount() const { return static_cast<int>(positions.size()); }
    // The points in world space.
    std::vector<Vector3> worldPositions() const;
    void inspect(FieldVisitor& visitor) override;
};

}  // namespace platform
