// Chunks: finding their building and switching their body loose.
#include "platform/fracture/Chunk.h"

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace platform {
namespace {
// Kept by the running application, so no run meets another's.
struct FreeChunks {
    // Not owned. loosen() adds a chunk and unregister() takes it out before it dies, so no pointer
    // is left dangling.
    std::vector<Chunk*> list;
};
std::vector<Chunk*>& registry() {
    return Application::current().values().get<FreeChunks>().list;
}
}  // namespace

// Registration and drag state are not taken from other: the list holds other's address, not the
// copy's.
Chunk::Chunk(const Chunk& other)
    : Cloneable<Chunk>(other), index_(other.index_), attached_(other.attached_) {}

Chunk::~Chunk() {
    unregister();
}

// This is the live list; loosening or destroying a chunk while walking it invalidates the
// iterators.
const std::vector<Chunk*>& Chunk::freeChunks() {
    return registry();
}

void Chunk::unregister() {
    // A chunk that never registered does not touch the running application here.
    if (!registered_) return;
    registered_ = false;
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Raises the drag of a slow body and restores it once it speeds up. With speed 0.5, spin 0.9 still
// counts as slow and 1.2 does not.
void Chunk::settle(float speed, float drag) {
    Rigidbody* rb = body();
    if (!rb || rb->isKinematic() || !rb->isInWorld() || rb->isSleeping()) return;
    const bool slow = glm::length(rb->velocity()) < speed && glm::length(rb->angularVelocity()) < 2 * speed;
    // Acts only on a change; a second slow call would otherwise save the raised drag as the body's
    // own.
    if (slow == damped_) return;
    if (slow) {
        ownDrag_ = rb->drag();
        ownAngularDrag_ = rb->angularDrag();
        rb->setDrag(drag);
        rb->setAngularDrag(drag);
    } else {
        rb->setDrag(ownDrag_);
        rb->setAngularDrag(ownAngularDrag_);
    }
    damped_ = slow;
}

FracturedBuilding* Chunk::building() const {
    const Transform* parent = gameObject().transform().parent();
    return parent ? parent->gameObject().getComponent<FracturedBuilding>() : nullptr;
}

Rigidbody* Chunk::body() const {
    return gameObject().getComponent<Rigidbody>();
}

// Unlike loosen(), also tells the building; a chunk already loose marks nothing.
bool Chunk::detach() {
    if (!loosen()) return false;
    if (FracturedBuilding* b = building()) b->markPending();
    return true;
}

// Destroying an attached chunk counts as detaching it.
void Chunk::onDestroy() {
    unregister();
    if (!attached_) return;
    attached_ = false;
    if (FracturedBuilding* b = building()) b->markPending();
}

bool Chunk::loosen() {
    if (!attached_) return false;
    attached_ = false;
    if (gameObject().scene().isRunning() && !registered_) {
        registered_ = true;
        registry().push_back(this);
    }
    if (Rigidbody* rb = body()) {
        rb->setKinematic(false);
        rb->wakeUp();
    }
    return true;
}

}  // namespace platform
