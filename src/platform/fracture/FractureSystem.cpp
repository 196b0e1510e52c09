// Strikes from the step's contacts, and the support rule after the detachments of each step.
#include "platform/fracture/FractureSystem.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {
struct Strike {
    Chunk* chunk;
    FracturedBuilding* building;
    Vector3 point;
    Vector3 impulse;  // on the chunk
};

// The attached chunk on `self` struck by a dynamic body on `other`, or null.
Chunk* struckChunk(const Collider& self, const Collider& other) {
    const Rigidbody* mine = self.attachedRigidbody();
    const Rigidbody* theirs = other.attachedRigidbody();
    // Attached chunks are kinematic; debris piling on debris is the common case and ends here.
    if (!mine || !mine->isKinematic() || !theirs || theirs->isKinematic()) return nullptr;
    Chunk* c = self.gameObject().getComponent<Chunk>();
    return c && c->isAttached() ? c : nullptr;
}
}  // namespace

FractureSystem::FractureSystem() {
    attach();
}

FractureSystem::~FractureSystem() {
    // The world may have gone first (systems end in the order they were added).
    if (world_ && PhysicsWorld::current() == world_) world_->removeContactListener(listener_);
}

void FractureSystem::attach() {
    PhysicsWorld* w = PhysicsWorld::current();
    if (w == world_) return;
    if (world_ && PhysicsWorld::current() == world_) world_->removeContactListener(listener_);
    world_ = w;
    // Only a kinematic body (an attached chunk) can be struck loose: loose debris piling up is
    // most of a collapse's contacts, and this way none of them is read for us.
    listener_ = w ? w->addContactListener([this](const std::vector<ContactReport>& c) { onContacts(c); },
                                          ContactFilter::Kinematic)
                  : 0;
}

void FractureSystem::beginFrame() {
    attach();
    // Detachments made by game code during the last frame.
    FracturedBuilding::applyPendingSupport();
}

void FractureSystem::fixedStep(float /*dt*/) {
    FracturedBuilding::applyPendingSupport();
    for (Chunk* c : Chunk::freeChunks()) c->settle(settleSpeed, settleDrag);
}

void FractureSystem::onContacts(const std::vector<ContactReport>& contacts) {
    std::vector<Strike> strikes;
    for (const ContactReport& r : contacts) {
        if (!r.a || !r.b) continue;
        // The normal points from b towards a: a is pushed along it, b against it.
        for (int side = 0; side < 2; ++side) {
            const Collider& self = side == 0 ? *r.a : *r.b;
            const Collider& other = side == 0 ? *r.b : *r.a;
            Chunk* c = struckChunk(self, other);
            if (!c) continue;
            FracturedBuilding* b = c->building();
            if (!b || !(r.impulse > b->strength())) continue;
            if (std::fabs(glm::dot(r.relativeVelocity, r.normal)) < b->strikeSpeed()) continue;
            const Vector3 push = r.normal * (side == 0 ? r.impulse : -r.impulse);
            strikes.push_back(Strike{c, b, r.point, push});
        }
    }
    // In the order the world reported the contacts: the same run breaks the same way.
    for (const Strike& s : strikes) {
        if (!s.chunk->isAttached()) continue;
        s.building->strike(*s.chunk, s.point, s.impulse);
        ++strikes_;
    }
    FracturedBuilding::applyPendingSupport();
}

}  // namespace platform
