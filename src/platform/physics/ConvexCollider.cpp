// Convex hull collider settings.
#include "platform/physics/ConvexCollider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

// Checks the count and every point before moving the list in, so a refused list leaves the old
// hull in place; an accepted one goes on to shapeChanged, which has a collider in the world
// rebuilt.
void ConvexCollider::setPoints(std::vector<Vector3> points) {
    if (points.size() < 4) {
        Log::error("ConvexCollider on '" + gameObject().path() + "': a hull needs at least 4 points");
        return;
    }
    for (const Vector3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            Log::error("ConvexCollider on '" + gameObject().path() + "': hull points must be finite");
            return;
        }
    }
    points_ = std::move(points);
    shapeChanged();
}

}  // namespace platform
