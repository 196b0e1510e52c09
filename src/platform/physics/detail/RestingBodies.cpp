// Freezing loose bodies at rest, and thawing them when struck or pushed.
#include "platform/physics/detail/RestingBodies.h"

namespace platform::detail {
namespace {

// A body that is no frozen one, awake and moving fast enough to thaw what it touches.
bool struck(const btCollisionObject& other) {
    if (Record::kindIn(other) != RecordKind::Body || Record::frozenIn(other) || !other.isActive())
        return false;
    const btRigidBody* b = btRigidBody::upcast(&other);
    constexpr float s = RestingBodies::strikeSpeed;
    return b && b->getLinearVelocity().length2() > s * s;
}

}  // namespace

void RestingBodies::freeze(Record& r) {
    btRigidBody* b = r.rigid();
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setMassProps(0, btVector3(0, 0, 0));
    b->updateInertiaTensor();
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->forceActivationState(ISLAND_SLEEPING);
    r.setFrozen(true);
    r.restSeconds = 0;
}

void RestingBodies::thaw(Record& r) {
    if (!r.frozen()) return;
    btRigidBody* b = r.rigid();
    btVector3 inertia(0, 0, 0);
    const float mass = r.body->mass();
    if (!r.parts.empty()) b->getCollisionShape()->calculateLocalInertia(mass, inertia);
    b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    b->setMassProps(mass, inertia);
    b->updateInertiaTensor();
    b->forceActivationState(ACTIVE_TAG);
    b->setDeactivationTime(0);
    r.setFrozen(false);
    r.restSeconds = 0;
}

void RestingBodies::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info) {
    // Before the narrow phase, islands and solver see the pair: a body struck in this step
    // takes the blow as the body it is, not as one held in place.
    // Read from the two objects alone (see Record): this runs for every pair in every step.
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getUserPointer() && b->getUserPointer()) {
        // A body that passes through the other strikes nothing: a shot flying clear of a pile
        // leaves it frozen.
        if (Record::passesBy(*a, *b)) return;
        if (Record::frozenIn(*a) && struck(*b)) thaw(*static_cast<Record*>(a->getUserPointer()));
        if (Record::frozenIn(*b) && struck(*a)) thaw(*static_cast<Record*>(b->getUserPointer()));
        // Rubble at rest on the ground or inside a fixed volume: neither side has moved since the
        // narrow phase last met them (a settled body has started two steps unmoved), so the pair's
        // contacts stand as they are. Bullet skips such pairs itself only for its own static
        // bodies; ours are collision objects that never sleep.
        if (pair.m_algorithm && ((Record::settledIn(*a) && Record::fixedInPlaceIn(*b)) ||
                                 (Record::settledIn(*b) && Record::fixedInPlaceIn(*a))))
            return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void RestingBodies::afterStep(RecordList& dynamic, float dt) {
    constexpr float lin = restSpeed, ang = restAngularSpeed;
    for (auto& r : dynamic) {
        if (r->frozen()) {
            // Something it rested on or against has gone: it may have lost its support.
            if (r->touching() < r->touchingFrozen) thaw(*r);
            continue;
        }
        if (!r->riders.empty() || r->parts.empty() || r->touching() == 0) continue;
        btRigidBody* b = r->rigid();
        if (!b->isActive()) continue;
        if (b->getLinearVelocity().length2() < lin * lin && b->getAngularVelocity().length2() < ang * ang)
            r->restSeconds += dt;
        else
            r->restSeconds = 0;
        if (r->restSeconds >= restTime) {
            freeze(*r);
            r->touchingFrozen = r->touching();
        }
    }
}

}  // namespace platform::detail
