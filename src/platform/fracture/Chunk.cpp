// Chunks: finding their building and switching their body loose.
#include "platform/fracture/Chunk.h"

#include "platform/core/GameObject.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

FracturedBuilding* Chunk::building() const {
    const Transform* parent = gameObject().transform().parent();
    return parent ? parent->gameObject().getComponent<FracturedBuilding>() : nullptr;
}

Rigidbody* Chunk::body() const {
    return gameObject().getComponent<Rigidbody>();
}

bool Chunk::detach() {
    if (!loosen()) return false;
    if (FracturedBuilding* b = building()) b->markPending();
    return true;
}

void Chunk::onDestroy() {
    if (!attached_) return;
    attached_ = false;
    if (FracturedBuilding* b = building()) b->markPending();
}

bool Chunk::loosen() {
    if (!attached_) return false;
    attached_ = false;
    if (Rigidbody* rb = body()) {
        rb->setKinematic(false);
        rb->wakeUp();
    }
    return true;
}

}  // namespace platform
