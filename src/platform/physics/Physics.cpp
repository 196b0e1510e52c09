// Ray casts, sphere overlaps and collider views over the running physics world.
#include "platform/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/WorldImpl.h"

namespace platform {
namespace {
using detail::Record;
using detail::RecordKind;

// Rays and overlaps meet solid colliders on the asked layers, static and moving alike.
bool queryAccepts(const btBroadphaseProxy* proxy, unsigned mask) {
    // The proxy's client object is the Bullet collision object, whose user pointer leads back to
    // the engine's Record. Either may be null, and such a proxy is rejected instead of read
    // through.
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* r = obj ? static_cast<const Record*>(obj->getUserPointer()) : nullptr;
    // Triggers never answer a query, and neither does a record without parts, since there would be
    // no collider to hand back.
    if (!r || r->kind == RecordKind::Trigger || r->parts.empty()) return false;
    // Each layer owns one bit of the mask: an object on layer 3 is met only if bit 3 (value 8) is
    // set.
    return (mask & (1u << static_cast<unsigned>(r->gameObject->layer()))) != 0;
}

// The range is the 32 bits of an unsigned layer mask. It has to be tested while the value is still
// signed, because -1 cast to unsigned would become a huge layer number.
bool validLayer(int layer) {
    return layer >= 0 && layer < 32;
}

// Keeps the nearest hit, as its base does, and also remembers which child of a compound shape was
// struck, which the base doesn't store.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, unsigned mask)
        : ClosestRayResultCallback(from, to), mask(mask) {}
    // Replaces Bullet's own group and mask test instead of adding to it, so only queryAccepts
    // decides what a ray meets.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return queryAccepts(proxy, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // Bullet calls this only for a hit nearer than the last, so the final value of part
        // belongs to the hit that the base class keeps. For the child of a compound, the triangle
        // index carries the child's index; a plain convex shape gives no shape info and leaves -1.
        part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
    unsigned mask;
    int part = -1;
};

// Gathers colliders during a contactTest. Bullet calls addSingleResult once per contact point, so
// the same collider can turn up several times.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const btCollisionObject* query, unsigned mask) : query(query), mask(mask) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return queryAccepts(proxy, mask); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap between the shapes: the pair is close but does not overlap.
        if (cp.getDistance() > 0) return 0;
        // Bullet may pass the query object as either of the two, so the other object and its child
        // index must be picked from the same side.
        const bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other = firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        const auto* r = static_cast<const Record*>(other->getUserPointer());
        if (!r) return 0;
        Collider* c = detail::WorldImpl::colliderAt(*r, firstIsQuery ? index1 : index0);
        // Two parts of one compound body are two different colliders and are both kept; further
        // points on the same collider are dropped.
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
    const btCollisionObject* query;
    unsigned mask;
    std::vector<Collider*> found;
};
}  // namespace

void Physics::syncTransforms() {
    if (auto* w = detail::currentWorld()) w->syncFromTransforms(true);
}

// Casts a segment through the world and maps Bullet's result back to the collider, object and
// body. The hit is written only after success is certain, so a miss leaves the caller's values
// alone.
bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask) {
    auto* w = detail::currentWorld();
    const float len = glm::length(ray.direction);
    // Written as negated comparisons so that NaN fails too. A zero direction must stop here,
    // before the division by its length.
    if (!w || !(len > 0) || !(maxDistance > 0)) return false;
    // Bullet needs an end point: "unlimited" is far beyond any stage.
    const float reach = std::min(maxDistance, 1.0e5f);
    const Vector3 dir = ray.direction / len;
    const btVector3 from = detail::toBt(ray.origin), to = detail::toBt(ray.origin + dir * reach);
    RayCallback cb(from, to, layerMask);
    w->world().rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    const auto* r = static_cast<const Record*>(cb.m_collisionObject->getUserPointer());
    // Only a compound shape has children to choose from. Any other shape stands for a single
    // collider at index 0, and there cb.part may be -1.
    Collider* c = detail::WorldImpl::colliderAt(
        *r, cb.m_collisionObject->getCollisionShape()->isCompound() ? cb.part : 0);
    hit.point = detail::toVec(cb.m_hitPointWorld);
    hit.normal = detail::toVec(cb.m_hitNormalWorld.normalized());
    // The fraction runs from 0 to 1 along the segment actually cast, so it is scaled by the
    // clamped reach and not by maxDistance, which may be infinite: 0.25 of a reach of 100 is 25.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.collider = c;
    hit.gameObject = r->gameObject;
    hit.rigidbody = r->body;
    return true;
}

// The query object lives on the stack and is never added to the world, so the test moves nothing
// and leaves nothing behind. The shape is declared before the object that points to it and so
// outlives it.
std::vector<Collider*> Physics::overlapSphere(const Vector3& center, float radius, unsigned layerMask) {
    auto* w = detail::currentWorld();
    if (!w || !(radius > 0)) return {};
    btSphereShape sphere(radius);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), detail::toBt(center)));
    OverlapCallback cb(&query, layerMask);
    w->world().contactTest(&query, cb);
    return cb.found;
}

std::vector<Collider*> Physics::overlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& rotation, unsigned layerMask) {
    auto* w = detail::currentWorld();
    // All three half extents must be positive; a flat box, or one with a NaN side, finds nothing.
    if (!w || !(halfExtents.x > 0 && halfExtents.y > 0 && halfExtents.z > 0)) return {};
    btBoxShape box(detail::toBt(halfExtents));
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(btTransform(detail::toBt(rotation), detail::toBt(center)));
    OverlapCallback cb(&query, layerMask);
    w->world().contactTest(&query, cb);
    return cb.found;
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b)) {
        Log::error("Physics::ignoreLayerCollision: layers " + std::to_string(a) + " and " +
                   std::to_string(b) + " must be 0 to 31");
        return;
    }
    auto* w = detail::currentWorld();
    if (!w) {
        Log::error("Physics::ignoreLayerCollision: no physics world is running");
        return;
    }
    w->ignoreLayers(static_cast<unsigned>(a), static_cast<unsigned>(b), ignore);
}

bool Physics::layersCollide(int a, int b) {
    const auto* w = detail::currentWorld();
    // Without a world or with a bad layer the answer is the default, that layers collide, and no
    // error is logged.
    if (!w || !validLayer(a) || !validLayer(b)) return true;
    return w->layersCollide(static_cast<unsigned>(a), static_cast<unsigned>(b));
}

Vector3 Physics::gravity() {
    auto* w = detail::currentWorld();
    return w ? detail::toVec(w->world().getGravity()) : Vector3(0, -9.81f, 0);
}

void Physics::setGravity(const Vector3& g) {
    if (auto* w = detail::currentWorld()) w->world().setGravity(detail::toBt(g));
}

BodyCounts Physics::counts() {
    auto* w = detail::currentWorld();
    return w ? w->counts() : BodyCounts{};
}

// Unlike the queries, this visits triggers too and marks them in the view. The view is rebuilt for
// each part and lives only for the call, so f must copy what it wants to keep.
void Physics::forEachCollider(const std::function<void(const ColliderView&)>& f) {
    auto* w = detail::currentWorld();
    if (!w) return;
    w->forEachPart([&](const Record& r, const detail::Part& p, const btTransform& t) {
        ColliderView v;
        v.collider = p.collider;
        v.shape = p.collider->shape();
        v.world = detail::toMatrix(t);
        v.isTrigger = p.collider->isTrigger();
        v.scale = r.scale;
        switch (v.shape) {
            case ColliderShape::Box:
                // size() is the full edge length, hence the half: an edge of 2 under a scale of 3
                // gives a half extent of 3.
                v.halfExtents = static_cast<const BoxCollider*>(p.collider)->size() * r.scale * 0.5f;
                break;
            case ColliderShape::Sphere:
                v.radius = static_cast<const SphereCollider*>(p.collider)->radius() *
                           std::max({r.scale.x, r.scale.y, r.scale.z});
                break;
            case ColliderShape::Convex:
                // Points into the collider's own list, unscaled; the reader applies v.scale and
                // must not hold the pointer beyond the collider's life or a change of its points.
                v.points = &static_cast<const ConvexCollider*>(p.collider)->points();
                break;
        }
        f(v);
    });
}

}  // namespace platform
