// The ball's stepped flight and the queries that find what it meets, mirroring the ball itself:
// its trigger sphere stops it at building pieces, its box at anything solid, and both pass by
// what its layer ignores and, near the muzzle, by loose pieces.
#include "shooting/BallPath.h"

#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/fracture/Chunk.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace topple {

using platform::Vector3;
using Kind = LevelSession::FirstContact::Kind;

namespace {
// Bullet counts shapes a hair apart as touching; the queries count only overlaps.
constexpr float touchSlack = 0.02f;

// Builds the layer mask the overlap queries take: bit l is set when the physics settings let
// `layer` collide with layer l.
unsigned layersMetBy(int layer) {
    unsigned mask = 0;
    for (int l = 0; l < 32; ++l)
        if (platform::Physics::layersCollide(layer, l)) mask |= 1u << static_cast<unsigned>(l);
    return mask;
}

// Distance from p to the collider's axis-aligned bounds, zero inside them. With bounds from 0 to 2
// on each axis, the point (5, 1, 1) clamps to (2, 1, 1) and the gap is 3.
float gap(const platform::Collider& c, const Vector3& p) {
    const platform::Bounds b = c.bounds();
    return glm::length(p - glm::clamp(p, b.min, b.max));
}
}  // namespace

BallPath::Reach BallPath::reachOf(const platform::GameObject& ball) {
    Reach r;
    r.layer = ball.layer();
    const Vector3 scale = ball.transform().lossyScale();
    // A sphere stays round under uneven scale, so the largest axis sets its radius: radius 0.5
    // under scale (1, 2, 1) reaches 1.
    const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    for (const auto* sphere : ball.getComponents<platform::SphereCollider>())
        if (sphere->isTrigger()) r.piece = sphere->radius() * largest;
    for (const auto* box : ball.getComponents<platform::BoxCollider>())
        if (!box->isTrigger()) {
            // Half extents must not turn negative under a mirrored scale, hence the absolute
            // value; the centre below keeps the sign, as its offset does flip.
            r.solidHalf = box->size() * glm::abs(scale) * 0.5f;
            r.solidCentre = box->center() * scale;
        }
    return r;
}

Vector3 BallPath::positionAfter(const Vector3& muzzle, const Vector3& velocity, int steps) {
    const float dt = platform::Time::fixedDeltaTime;
    const float n = static_cast<float>(steps);
    // Each step adds gravity to the velocity before moving, so after n steps gravity has
    // contributed 1 + 2 + ... + n = n(n + 1)/2 times dt squared. For n = 3 that is 6, where the
    // continuous formula would give 4.5.
    return muzzle + velocity * (n * dt) + platform::Physics::gravity() * (dt * dt * n * (n + 1.0f) * 0.5f);
}

Kind BallPath::kindOf(const platform::GameObject& object) {
    // The chunk decides before any tag is read: one still attached is a piece, one broken off is
    // rubble.
    if (const auto* chunk = object.getComponent<platform::Chunk>())
        return chunk->isAttached() ? Kind::Piece : Kind::Rubble;
    if (object.compareTag("Bullet")) {
        const auto* body = object.getComponent<platform::Rigidbody>();
        // Without a chunk, only a body that moves freely makes it rubble; a kinematic body or none
        // at all counts as a standing piece.
        return body && !body->isKinematic() ? Kind::Rubble : Kind::Piece;
    }
    if (object.compareTag("floor")) return Kind::Rubble;
    return Kind::Ground;
}

bool BallPath::passesThrough(const platform::Collider& collider, float fromMuzzle) {
    // From clearReach outwards nothing is passed through; nearer the muzzle only non-kinematic
    // bodies are, so static and kinematic colliders count at any distance.
    if (fromMuzzle >= clearReach) return false;
    const platform::Rigidbody* body = collider.attachedRigidbody();
    return body && !body->isKinematic();
}

BallPath::Flight BallPath::trace(const Reach& reach, const Vector3& muzzle, const Vector3& velocity,
                                 float seconds) {
    Flight flight;
    const unsigned layers = layersMetBy(reach.layer);
    // Rounded up so the flight covers all of `seconds`: at a step of 0.02 s, 1.25 s gives 63
    // steps, and up to 64 points with the muzzle itself.
    const int steps = static_cast<int>(std::ceil(seconds / platform::Time::fixedDeltaTime));
    platform::Physics::syncTransforms();
    for (int k = 0; k <= steps; ++k) {
        const Vector3 p = positionAfter(muzzle, velocity, k);
        flight.points.push_back(p);
        // Straight-line distance from the muzzle, not the length flown along the arc.
        const float out = glm::length(p - muzzle);
        // Of what the ball would meet in this step, the nearest: its trigger sphere's pieces
        // are heard before its box's contacts.
        const platform::Collider* met = nullptr;
        float nearest = std::numeric_limits<float>::infinity();
        for (const platform::Collider* c :
             platform::Physics::overlapSphere(p, reach.piece + touchSlack, layers)) {
            if (!c->gameObject().compareTag("Bullet") || passesThrough(*c, out)) continue;
            if (const float d = gap(*c, p); d < nearest) {
                nearest = d;
                met = c;
            }
        }
        // The box is asked only when the sphere found no piece, so a piece wins even over a nearer
        // solid.
        if (!met)
            for (const platform::Collider* c :
                 platform::Physics::overlapBox(p + reach.solidCentre, reach.solidHalf + Vector3(touchSlack),
                                               platform::Quaternion(1, 0, 0, 0), layers)) {
                if (passesThrough(*c, out)) continue;
                if (const float d = gap(*c, p); d < nearest) {
                    nearest = d;
                    met = c;
                }
            }
        if (met) {
            // The contact point is the ball's centre at this step, not a spot on the surface hit.
            // It is already the last entry in `points`, so the path ends exactly there.
            flight.contact = Contact{p, static_cast<float>(k) * platform::Time::fixedDeltaTime,
                                     kindOf(met->gameObject()), &met->gameObject()};
            break;
        }
    }
    return flight;
}

}  // namespace topple
