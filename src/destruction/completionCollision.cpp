// Ground contact of pieces: retag, advance the bar, check completion.
#include "destruction/completionCollision.h"

#include "level/LevelSession.h"
#include "platform/fracture/Chunk.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace topple {

namespace {
constexpr float heapRest = 0.5f;  // m/s: a heap piece slower than this lies still
}  // namespace

void completionCollision::onCollisionEnter(const platform::Collision& collision) {
    // The body's object: a piece is its own rigid body.
    platform::GameObject* body =
        collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject;
    if (!body || !body->compareTag("Bullet")) return;
    // A heap piece counts only loose pieces, what still holds to its building stands however much
    // rubble lies against it, and only while it lies still itself: a piece still tumbling passes
    // nothing on to the rubble it strikes in the air.
    if (heap_) {
        const auto* chunk = body->getComponent<platform::Chunk>();
        if (chunk && chunk->isAttached()) return;
        const auto* own = gameObject().getComponent<platform::Rigidbody>();
        if (!own || glm::length(own->velocity()) > heapRest) return;
    }
    if (!session) return;
    // A new record advances the completion bar (the level controller follows the session).
    if (session->recordPiece(*body)) {
        body->setTag("floor");
        body->setLayer(rubbleLayer);
        // Late in a stage rubble piles on rubble and never reaches the ground itself; a player
        // sees it down all the same. One layer deep: what lies on the ground's own rubble.
        if (!heap_ && !body->getComponent<completionCollision>())
            body->addComponent<completionCollision>(true).session = session;
    }
    session->askCompletionCheck();
}

}  // namespace topple
