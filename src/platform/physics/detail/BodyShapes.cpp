// Shapes, poses and damping in Bullet's terms, for the records of the physics layer.
#include "platform/physics/detail/BodyShapes.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/BulletMath.h"

namespace platform::detail {

// Computes the values Bullet needs from transforms, colliders and drag, keeping no state between
// calls. Boxes and spheres come from the caller's ShapeCache, while a convex hull is built anew on
// each call.
std::uint64_t placementStamp(const Transform& t) {
    std::uint64_t s = 0;
    // The 1 makes each level count even with no changes: a lone transform at count 0 gives 1, and
    // a parent above it changes the result. Unsigned overflow simply wraps.
    for (const Transform* p = &t; p; p = p->parent()) s = s * 0x9E3779B97F4A7C15ull + p->changeCount() + 1;
    return s;
}

btTransform poseOf(const GameObject& o) {
    return toBt(o.transform().position(), o.transform().rotation());
}

// A mirrored object has negative scale, which would turn extents and radii negative.
Vector3 absScale(const Transform& t) {
    const Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

std::shared_ptr<btCollisionShape> makeShape(const Collider& c, const Vector3& scale, ShapeCache& shapes) {
    switch (c.shape()) {
        case ColliderShape::Box:
            // Bullet takes half extents: a size of 2 at scale 3 gives 3.
            return shapes.box(toBt(static_cast<const BoxCollider&>(c).size() * scale * 0.5f));
        case ColliderShape::Sphere:
            return shapes.sphere(static_cast<const SphereCollider&>(c).radius() *
                                 std::max({scale.x, scale.y, scale.z}));
        case ColliderShape::Convex: {
            const auto& pts = static_cast<const ConvexCollider&>(c).points();
            // Fewer than four points can't enclose a volume.
            if (pts.size() < 4) {
                Log::error("ConvexCollider on '" + c.gameObject().path() +
                           "' has fewer than 4 points; it stays out of the world");
                return nullptr;
            }
            auto hull = std::make_shared<btConvexHullShape>();
            // The false puts off the bounds update for each point, so the recalculation after the
            // loop is required.
            for (const Vector3& p : pts) hull->addPoint(toBt(p * scale), false);
            hull->recalcLocalAabb();
            hull->setMargin(0.02f);  // Bullet adds a hull's margin outside it: keep chunks close
            return hull;
        }
    }
    return nullptr;
}

float dampingFor(float drag) {
    const float dt = Time::fixedDeltaTime;
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    // Bullet multiplies velocity by (1 - damping)^dt in each step, so the power 1 / dt undoes
    // that. With dt 0.02 and drag 1, keep is 0.98, damping about 0.636, and a step leaves 0.98 of
    // the velocity. Drag of 1 / dt or more gives damping 1, a full stop.
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

}  // namespace platform::detail
