// Collider outlines from the colliders' own shapes: box edges, three circles per sphere and the
// edges of each convex hull (hulls are worked out once per point set).
#include "platform/render/detail/ColliderOutlines.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <unordered_map>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace platform::detail {
namespace {
// Walks the persistent and the active scene and turns each active collider in the world into
// coloured world-space line segments. Boxes and spheres are worked out anew on each call, while
// convex hulls come from a cache keyed by collider and checked against the points they were made
// from. A call clears the cache's used marks, sets them again as hulls are drawn and then erases
// the unmarked entries. That cache is shared by all calls and has no lock, so calls must not
// overlap.
struct HullEdges {
    std::vector<Vector3> points;  // the set they were made from
    std::vector<std::pair<Vector3, Vector3>> edges;
    bool used = false;
};
std::unordered_map<const Collider*, HullEdges> hullCache;

// The reference stays good while other hulls are added, since an unordered_map does not move its
// elements; it ends when the entry is erased at the end of a pass.
const std::vector<std::pair<Vector3, Vector3>>& hullEdges(const ConvexCollider& c) {
    HullEdges& h = hullCache[&c];
    h.used = true;
    // Comparing the points catches both an edited collider and a new one at a reused address.
    // Fewer than four points enclose no volume, so for them an empty edge list is the finished
    // answer.
    if (h.points == c.points() && (!h.edges.empty() || c.points().size() < 4)) return h.edges;
    h.points = c.points();
    h.edges.clear();
    if (h.points.size() < 4) return h.edges;
    btConvexHullComputer hull;
    // The stride lets Bullet step through the packed vectors by their first float, and the two
    // zeros ask for no shrinking, so the hull passes through the outermost points.
    hull.compute(&h.points[0].x, sizeof(Vector3), static_cast<int>(h.points.size()), 0, 0);
    for (int i = 0; i < hull.edges.size(); ++i) {
        const auto& e = hull.edges[i];
        const int from = e.getSourceVertex(), to = e.getTargetVertex();
        if (from >= to) continue;  // each edge comes twice, once each way
        const auto v = [&](int k) {
            const btVector3& p = hull.vertices[k];
            return Vector3(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z()));
        };
        h.edges.emplace_back(v(from), v(to));
    }
    return h.edges;
}

Vector4 colourOf(const Collider& c) {
    // Tested before the body, so a trigger is cyan whether or not it has a rigidbody.
    if (c.isTrigger()) return {0.2f, 0.9f, 1.0f, 0.9f};
    const Rigidbody* body = c.attachedRigidbody();
    if (!body) return {0.7f, 0.7f, 0.7f, 0.6f};
    Vector4 colour = body->isKinematic() ? Vector4(1.0f, 0.6f, 0.1f, 0.9f) : Vector4(0.3f, 1.0f, 0.3f, 0.9f);
    // Halves the colour and keeps the alpha: kinematic orange (1, 0.6, 0.1) becomes (0.5, 0.3,
    // 0.05).
    if (body->isSleeping()) colour *= Vector4(0.5f, 0.5f, 0.5f, 1.0f);
    return colour;
}

void outline(const Collider& c, std::vector<GLRenderer::DebugLine>& out) {
    const Matrix4 world = c.transform().localToWorldMatrix();
    const Vector4 colour = colourOf(c);
    const auto at = [&](const Vector3& local) { return Vector3(world * Vector4(local, 1.0f)); };
    switch (c.shape()) {
        case ColliderShape::Box: {
            const Vector3 h = static_cast<const BoxCollider&>(c).size() * 0.5f;
            const Vector3 o = c.center();
            for (int axis = 0; axis < 3; ++axis)
                for (int k = 0; k < 4; ++k) {
                    Vector3 a(0.0f), b(0.0f);
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    a[axis] = -h[axis], b[axis] = h[axis];
                    // The edge runs along axis while the two bits of k choose its side on the
                    // other two. With axis 0, k = 1 puts it at +y and -z; three axes by four
                    // values give the twelve edges.
                    a[u] = b[u] = (k & 1) ? h[u] : -h[u];
                    a[v] = b[v] = (k & 2) ? h[v] : -h[v];
                    out.push_back({at(o + a), at(o + b), colour});
                }
            break;
        }
        case ColliderShape::Sphere: {
            // The largest scale keeps the circles round under uneven scaling: radius 0.5 at scale
            // (1, 2, 1) is drawn with radius 1. Only the centre goes through the matrix, so the
            // circles stay aligned with the world axes however the object turns.
            const Vector3 scale = c.transform().lossyScale();
            const float r = static_cast<const SphereCollider&>(c).radius() *
                            std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
            const Vector3 centre = at(c.center());
            constexpr int steps = 24;
            for (int axis = 0; axis < 3; ++axis)
                for (int i = 0; i < steps; ++i) {
                    const float a0 = 6.2831853f * static_cast<float>(i) / steps;
                    const float a1 = 6.2831853f * static_cast<float>(i + 1) / steps;
                    Vector3 p0(0.0f), p1(0.0f);
                    p0[(axis + 1) % 3] = std::cos(a0) * r, p0[(axis + 2) % 3] = std::sin(a0) * r;
                    p1[(axis + 1) % 3] = std::cos(a1) * r, p1[(axis + 2) % 3] = std::sin(a1) * r;
                    out.push_back({centre + p0, centre + p1, colour});
                }
            break;
        }
        case ColliderShape::Convex:
            // The centre is added before the matrix, so it is scaled and turned with the points.
            for (const auto& [a, b] : hullEdges(static_cast<const ConvexCollider&>(c)))
                out.push_back({at(c.center() + a), at(c.center() + b), colour});
            break;
    }
}
}  // namespace

void colliderOutlines(std::vector<GLRenderer::DebugLine>& out) {
    if (!Application::exists()) return;
    for (auto& [key, h] : hullCache) h.used = false;
    for (const Scene* scene :
         {&Application::current().persistentScene(), &Application::current().activeScene()})
        for (const auto& object : scene->objects()) {
            if (object->isDestroyed() || !object->activeInHierarchy()) continue;
            for (const Collider* c : object->getComponents<Collider>())
                if (c->isInWorld()) outline(*c, out);
        }
    // Forget colliders that were not drawn: they may be gone.
    std::erase_if(hullCache, [](const auto& entry) { return !entry.second.used; });
}

}  // namespace platform::detail
