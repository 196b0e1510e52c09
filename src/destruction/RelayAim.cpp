// The scene adds this before the relay on the same object: components update in the order they
// were added, so the relay casts from the new place in the same frame.
#include "destruction/RelayAim.h"

#include <limits>

#include "destruction/checkTrigger.h"
#include "platform/core/GameObject.h"
#include "platform/fracture/Chunk.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace topple {

namespace {
// The piece the ball touched: of the pieces within `reach` of the strike, the nearest piece still
// part of a building, else the nearest loose one. A ball that lands in rubble at the foot of a wall
// touches both, and the wall is what the player aimed at. Null when no piece is that close.
const platform::Collider* touchedPiece(const platform::Vector3& strike, float reach) {
    constexpr float step = 0.25f;
    const platform::Collider* loose = nullptr;
    for (float r = step; r < reach + step * 0.5f; r += step) {
        const platform::Collider* attached = nullptr;
        float nearest = std::numeric_limits<float>::max();
        for (const platform::Collider* c : platform::Physics::overlapSphere(strike, r)) {
            const auto* chunk = c->gameObject().getComponent<platform::Chunk>();
            if (!chunk) continue;
            if (!chunk->isAttached()) {
                if (!loose) loose = c;
                continue;
            }
            const float d = glm::length(c->bounds().center() - strike);
            if (d < nearest) {
                nearest = d;
                attached = c;
            }
        }
        if (attached) return attached;
    }
    return loose;
}
}  // namespace

void RelayAim::update() {
    const checkTrigger* ball = checkTrigger::instance;
    if (!muzzle || !ball) return;
    const platform::Vector3 strike = ball->pos;
    if (ball == aimedBall_ && strike == aimedPoint_) return;
    aimedBall_ = ball;
    aimedPoint_ = strike;
    // Looking at the touched piece's middle from the ball's centre finds that piece (or one in front
    // of it); the shot's own line can pass beside a slim column or an edge the ball only grazed.
    platform::Vector3 line = strike - muzzle->position();
    platform::Vector3 from = strike - (glm::length(line) > 1e-3f ? glm::normalize(line) : platform::Vector3(0)) * 3.0f;
    if (const platform::Collider* piece = touchedPiece(strike, reach)) {
        line = piece->bounds().center() - strike;
        from = strike;
    }
    if (glm::length(line) < 1e-3f) return;
    transform().setPositionAndRotation(from, platform::lookRotation(glm::normalize(line)));
}

}  // namespace topple
