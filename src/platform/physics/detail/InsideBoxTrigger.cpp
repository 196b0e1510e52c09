// A body wholly inside a fixed box trigger overlaps it: one point says so, no contact search.
#include "platform/physics/detail/InsideBoxTrigger.h"

#include <LinearMath/btPoolAllocator.h>

#include <new>

#include "platform/physics/detail/Record.h"

namespace platform::detail {
namespace {

// Spares a convex body and a box trigger without a body the contact search while the body is well
// inside. make picks out such pairs and wraps the algorithm Bullet would have used; null leaves
// the pair to the caller. On each call processCollision either keeps a point in the inner
// algorithm's manifold or runs the inner search, guided by two flags carried over from earlier
// calls.
const Record* recordOf(const btCollisionObjectWrapper* w) {
    return static_cast<const Record*>(w->getCollisionObject()->getUserPointer());
}

bool fixedBoxTrigger(const btCollisionObjectWrapper* w) {
    const Record* r = recordOf(w);
    return r && r->kind == RecordKind::Trigger && !r->body &&
           w->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
}

bool singleShapeBody(const btCollisionObjectWrapper* w) {
    const Record* r = recordOf(w);
    return r && r->kind == RecordKind::Body && w->getCollisionShape()->isConvex();
}

// Whether the body's broadphase bounds (its shape, grown by the contact threshold) lie within
// the box, in the box's own frame.
bool boundsInside(const btCollisionObject& body, const btCollisionObject& box) {
    const btBroadphaseProxy* proxy = body.getBroadphaseHandle();
    // Without a broadphase proxy there are no bounds to test, so the full search decides.
    if (!proxy) return false;
    const btVector3 centre = (proxy->m_aabbMin + proxy->m_aabbMax) * btScalar(0.5);
    const btVector3 half = (proxy->m_aabbMax - proxy->m_aabbMin) * btScalar(0.5);
    const btTransform& pose = box.getWorldTransform();
    const btVector3 local = pose.invXform(centre);
    // Absolute values give the bounds' widest reach along the box's axes. Half extents of 1 under
    // a 45 degree turn about y reach about 1.41 along x: with room 5, a centre at 3.5 fits (4.91)
    // and one at 3.6 does not (5.01).
    const btMatrix3x3 turn = pose.getBasis().absolute();
    const btVector3 reach(turn.tdotx(half), turn.tdoty(half), turn.tdotz(half));
    const btVector3 room =
        static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin();
    return btFabs(local.x()) + reach.x() <= room.x() && btFabs(local.y()) + reach.y() <= room.y() &&
           btFabs(local.z()) + reach.z() <= room.z();
}
}  // namespace

btCollisionAlgorithm* InsideBoxTrigger::make(btCollisionDispatcher& dispatcher,
                                             const btCollisionObjectWrapper* a,
                                             const btCollisionObjectWrapper* b) {
    // processCollision tells box from body by this flag alone, so the pair must keep arriving in
    // the order seen here.
    const bool triggerFirst = fixedBoxTrigger(a) && singleShapeBody(b);
    if (!triggerFirst && !(fixedBoxTrigger(b) && singleShapeBody(a))) return nullptr;
    // Bullet hands out algorithms from a pool of fixed-size blocks.
    const btPoolAllocator* pool = dispatcher.getCollisionConfiguration()->getCollisionAlgorithmPool();
    // The placement new below would write past the end of a smaller block. Checking before the
    // inner algorithm exists leaves nothing to release.
    if (!pool || pool->getElementSize() < static_cast<int>(sizeof(InsideBoxTrigger))) return nullptr;
    // The qualified call bypasses an override of findAlgorithm, so one that itself calls make
    // cannot recurse.
    btCollisionAlgorithm* inner =
        dispatcher.btCollisionDispatcher::findAlgorithm(a, b, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!inner) return nullptr;
    void* memory = dispatcher.allocateCollisionAlgorithm(sizeof(InsideBoxTrigger));
    return new (memory) InsideBoxTrigger(dispatcher, inner, triggerFirst);
}

InsideBoxTrigger::InsideBoxTrigger(btCollisionDispatcher& dispatcher, btCollisionAlgorithm* inner,
                                   bool triggerFirst)
    : btCollisionAlgorithm(btCollisionAlgorithmConstructionInfo(&dispatcher, 0)),
      dispatcher_(dispatcher),
      inner_(inner),
      triggerFirst_(triggerFirst) {}

InsideBoxTrigger::~InsideBoxTrigger() {
    // Built in dispatcher memory, so it is destroyed by hand before its block goes back.
    inner_->~btCollisionAlgorithm();
    dispatcher_.freeCollisionAlgorithm(inner_);
}

void InsideBoxTrigger::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                        const btDispatcherInfo& info, btManifoldResult* result) {
    const btCollisionObject& box = *(triggerFirst_ ? a : b)->getCollisionObject();
    const btCollisionObject& body = *(triggerFirst_ ? b : a)->getCollisionObject();
    btManifoldArray manifolds;
    // Bullet's convex algorithms create their manifold in their first search, so even a body that
    // starts inside is searched once; before that there is nowhere to put a point.
    if (searched_ && boundsInside(body, box)) {
        inner_->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) {
            btPersistentManifold& m = *manifolds[i];
            // Points from the last search or an earlier skip already say the two overlap, so
            // repeated skips add nothing.
            if (m.getNumContacts() > 0) continue;
            const btVector3 centre = body.getWorldTransform().getOrigin();
            // Local points follow the manifold's own body order, which need not be that of a and
            // b. The negative distance reads as penetration: a threshold of 0.02 gives -0.02.
            btManifoldPoint point(m.getBody0()->getWorldTransform().invXform(centre),
                                  m.getBody1()->getWorldTransform().invXform(centre), btVector3(0, 1, 0),
                                  -m.getContactBreakingThreshold());
            point.m_positionWorldOnA = point.m_positionWorldOnB = centre;
            m.addManifoldPoint(point);
        }
        skipped_ = true;
        return;
    }
    if (skipped_) {
        // The search starts afresh: what was kept while inside says nothing of the faces.
        inner_->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        skipped_ = false;
    }
    inner_->processCollision(a, b, info, result);
    searched_ = true;
}

btScalar InsideBoxTrigger::calculateTimeOfImpact(btCollisionObject* a, btCollisionObject* b,
                                                 const btDispatcherInfo& info, btManifoldResult* result) {
    return inner_->calculateTimeOfImpact(a, b, info, result);
}

void InsideBoxTrigger::getAllContactManifolds(btManifoldArray& manifolds) {
    inner_->getAllContactManifolds(manifolds);
}

}  // namespace platform::detail
