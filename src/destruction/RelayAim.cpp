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
        platform::Physics::syncTransforms();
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
    // Looking from the ball towards the touched piece's middle finds that piece (or one in front of
    // it); the shot's own line can pass beside a slim column or an edge the ball only grazed. The
    // ray starts a few metres back: a ball that met a wall right at the muzzle can burst with its
    // centre inside the wall, and a ray from inside a piece does not see that piece.
    const platform::Vector3 shot = strike - muzzle->position();
    platform::Vector3 line = shot;
    if (const platform::Collider* piece = touchedPiece(strike, reach)) {
        const platform::Vector3 toPiece = piece->bounds().center() - strike;
        if (glm::length(toPiece) > 0.1f) line = toPiece;
    }
    if (glm::length(line) < 1e-3f) return;
    const platform::Vector3 direction = glm::normalize(line);
    transform().setPositionAndRotation(strike - direction * standOff, platform::lookRotation(direction));
}

}  // namespace topple
