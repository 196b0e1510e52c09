// Turning Bullet's manifolds into enter and stay notifications and contact reports, and handing
// them out.
#include "platform/physics/detail/ContactBook.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collision.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/WorldImpl.h"

namespace platform::detail {
namespace {

template <class F>
void forEveryComponent(GameObject& o, F&& f) {
    // Index loop: a handler may add components.
    for (size_t i = 0; i < o.components().size(); ++i) f(*o.components()[i]);
}

Collision makeCollision(Collider& other, Rigidbody* otherBody, const PendingEvent& e, float sign,
                        const std::vector<PendingPoint>& points) {
    Collision c;
    c.collider = &other;
    c.gameObject = &other.gameObject();
    c.rigidbody = otherBody;
    c.relativeVelocity = toVec(e.relativeVelocity * sign);
    c.impulse = toVec(e.normal * (e.impulse * sign));
    c.contacts.reserve(static_cast<size_t>(e.pointCount));
    for (int k = e.firstPoint; k < e.firstPoint + e.pointCount; ++k) {
        const PendingPoint& p = points[static_cast<size_t>(k)];
        c.contacts.push_back(ContactPoint{toVec(p.point), toVec(p.normal * sign), p.separation});
    }
    return c;
}

}  // namespace

int ContactBook::addListener(PhysicsWorld::ContactListener l, ContactFilter filter) {
    listeners_.push_back(Listener{nextListener_, filter, std::move(l)});
    return nextListener_++;
}

void ContactBook::removeListener(int id) {
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; }),
        listeners_.end());
}

void ContactBook::collect(btCollisionDispatcher& dispatcher, bool countTouches) {
    events_.clear();
    points_.clear();
    reports_.clear();
    kinematicReports_.clear();
    touchingNow_.clear();
    bool wantAll = false, wantKinematic = false;
    for (const Listener& l : listeners_) (l.filter == ContactFilter::All ? wantAll : wantKinematic) = true;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        // Until a pair proves to need more, only its two Bullet objects are read (see Record).
        const btCollisionObject& oa = *m->getBody0();
        const btCollisionObject& ob = *m->getBody1();
        const auto* ra = static_cast<const Record*>(oa.getUserPointer());
        const auto* rb = static_cast<const Record*>(ob.getUserPointer());
        if (!ra || !rb) continue;
        const bool trigger =
            Record::kindIn(oa) == RecordKind::Trigger || Record::kindIn(ob) == RecordKind::Trigger;
        if (countTouches && !trigger)
            // Bullet hands a manifold's objects out as const; they are the world's own.
            for (const btCollisionObject* o : {&oa, &ob})
                if (Record::kindIn(*o) == RecordKind::Body && !Record::kinematicBodyIn(*o))
                    Record::countTouchIn(const_cast<btCollisionObject&>(*o));

        // A pair may have several manifolds (compound bodies): the first one speaks for it.
        const std::uint64_t key = PairSet::key(Record::idIn(oa), Record::idIn(ob));
        const bool firstOfPair = touchingNow_.insert(key);
        const bool enter = firstOfPair && !touchingBefore_.contains(key);
        const bool stay = firstOfPair && trigger;
        const bool kinematic =
            !trigger && wantKinematic && (Record::kinematicBodyIn(oa) || Record::kinematicBodyIn(ob));
        const bool report = !trigger && (wantAll || kinematic);
        // Most manifolds are ongoing solid contacts nobody listens to: leave their points unread.
        if (!enter && !stay && !report) continue;

        const bool compound = ra->root || rb->root;
        Collider* ca = colliderAt(*ra, compound ? m->getContactPoint(0).m_index0 : 0);
        Collider* cb = colliderAt(*rb, compound ? m->getContactPoint(0).m_index1 : 0);
        if (!ca || !cb) continue;
        if (trigger) {
            // A trigger hears only which collider it overlaps: no velocity is read for it.
            if (enter)
                events_.push_back(PendingEvent{PendingEvent::TriggerEnter, ca, cb, ra->body, rb->body,
                                               btVector3(0, 0, 0), btVector3(0, 1, 0), 0, 0, 0});
            events_.push_back(PendingEvent{PendingEvent::TriggerStay, ca, cb, ra->body, rb->body,
                                           btVector3(0, 0, 0), btVector3(0, 1, 0), 0, 0, 0});
            continue;
        }
        const btVector3 relative = WorldImpl::velocityOf(*ra) - WorldImpl::velocityOf(*rb);

        float impulse = 0;
        btVector3 normal(0, 0, 0), point(0, 0, 0);
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            impulse += p.getAppliedImpulse();
            normal += p.m_normalWorldOnB;
            point += (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        }
        point /= static_cast<btScalar>(count);
        normal = normal.length2() > 0 ? normal.normalized() : m->getContactPoint(0).m_normalWorldOnB;
        if (report) {
            const ContactReport r{ca, cb, toVec(point), toVec(normal), impulse, toVec(relative)};
            if (wantAll) reports_.push_back(r);
            if (kinematic) kinematicReports_.push_back(r);
        }
        if (!enter) continue;
        const int firstPoint = static_cast<int>(points_.size());
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            points_.push_back(PendingPoint{(p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f,
                                           p.m_normalWorldOnB, p.getDistance()});
        }
        events_.push_back(PendingEvent{PendingEvent::CollisionEnter, ca, cb, ra->body, rb->body, relative,
                                       normal, impulse, firstPoint, count});
    }
    // Pairs absent from this step have ended.
    touchingBefore_.swap(touchingNow_);
}

void ContactBook::callListeners() {
    if (listeners_.empty()) return;
    // Copied: a listener may add or remove listeners.
    auto listeners = listeners_;
    for (auto& l : listeners) {
        const auto& contacts = l.filter == ContactFilter::All ? reports_ : kinematicReports_;
        if (!contacts.empty()) l.call(contacts);
    }
}

void ContactBook::deliver() {
    // Handlers may switch colliders off or deactivate objects: a pair whose collider has left the
    // world since the step is skipped, and so is the second half of one that left mid-pair.
    auto alive = [](const PendingEvent& e) { return e.a->isInWorld() && e.b->isInWorld(); };
    // Trigger notifications of a step come before its collision notifications: a body whose
    // trigger and solid shape meet something in the same step hears of the overlap first, even
    // when the collision handler then switches the trigger off.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < events_.size(); ++i) {
            const PendingEvent e = events_[i];
            if ((e.kind == PendingEvent::CollisionEnter) != (pass == 1)) continue;
            if (!alive(e)) continue;
            GameObject& oa = e.a->gameObject();
            GameObject& ob = e.b->gameObject();
            switch (e.kind) {
                case PendingEvent::CollisionEnter: {
                    const Collision forA = makeCollision(*e.b, e.bodyB, e, 1.0f, points_);
                    forEveryComponent(oa, [&](Component& c) { c.onCollisionEnter(forA); });
                    if (!alive(e)) break;
                    const Collision forB = makeCollision(*e.a, e.bodyA, e, -1.0f, points_);
                    forEveryComponent(ob, [&](Component& c) { c.onCollisionEnter(forB); });
                    break;
                }
                case PendingEvent::TriggerEnter:
                    forEveryComponent(oa, [&](Component& c) { c.onTriggerEnter(*e.b); });
                    if (!alive(e)) break;
                    forEveryComponent(ob, [&](Component& c) { c.onTriggerEnter(*e.a); });
                    break;
                case PendingEvent::TriggerStay:
                    forEveryComponent(oa, [&](Component& c) { c.onTriggerStay(*e.b); });
                    if (!alive(e)) break;
                    forEveryComponent(ob, [&](Component& c) { c.onTriggerStay(*e.a); });
                    break;
            }
        }
}

}  // namespace platform::detail
