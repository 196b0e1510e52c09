// The chunk ray cast and the chunk impact, over the physics layer's queries.
#include "platform/fracture/Fracture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {
bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Chunk* chunkOf(GameObject& o) {
    if (Chunk* c = o.getComponent<Chunk>()) return c;
    const Transform* parent = o.transform().parent();
    return parent ? parent->gameObject().getComponent<Chunk>() : nullptr;
}

void pushAway(Chunk& chunk, const Vector3& point, float force, ForceMode mode) {
    Rigidbody* rb = chunk.body();
    if (!rb || rb->isKinematic()) return;
    const Collider* shape = chunk.gameObject().getComponent<Collider>();
    const Vector3 centre =
        shape && shape->isInWorld() ? shape->bounds().center() : chunk.transform().position();
    Vector3 away = centre - point;
    const float len = glm::length(away);
    // A point at the chunk's very centre has no "away": lift it.
    away = len > 1e-5f ? away / len : Vector3(0, 1, 0);
    rb->addForce(away * force, mode);
}
}  // namespace

Chunk* Fracture::chunkRaycast(const Ray& ray, RaycastHit* hit) {
    RaycastHit found;
    if (!Physics::raycast(ray, found)) return nullptr;
    GameObject* o = found.collider ? &found.collider->gameObject() : found.gameObject;
    Chunk* c = o ? chunkOf(*o) : nullptr;
    if (c && hit) *hit = found;
    return c;
}

void Fracture::chunkImpact(Chunk& chunk, const Vector3& point, float force, float radius,
                           bool includeFreeChunks, ForceMode mode, std::optional<float> freeForce) {
    if (!finite(point) || !std::isfinite(force) || !std::isfinite(radius) || radius < 0 ||
        (freeForce && !std::isfinite(*freeForce))) {
        Log::error("Fracture::chunkImpact on '" + chunk.gameObject().path() +
                   "': point, force and radius must be finite and the radius not negative");
        return;
    }
    FracturedBuilding* building = chunk.building();
    std::vector<Chunk*> pushed;
    std::vector<Chunk*> free;
    // A relay keeps striking the same chunk for a few frames: once free, it is pushed as free.
    if (chunk.detach())
        pushed.push_back(&chunk);
    else if (includeFreeChunks)
        free.push_back(&chunk);

    if (radius > 0) {
        Physics::syncTransforms();  // the impact acts on the world as it stands now
        for (Collider* c : Physics::overlapSphere(point, radius)) {
            Chunk* near = c->gameObject().getComponent<Chunk>();
            if (!near || near == &chunk) continue;
            if (near->isAttached()) {
                if (building && near->building() == building && near->detach()) pushed.push_back(near);
            } else if (includeFreeChunks && std::find(free.begin(), free.end(), near) == free.end()) {
                free.push_back(near);
            }
        }
    }
    // Support first, so chunks it drops fall with the others; only the ones in the blast are pushed.
    if (building) building->applySupport();
    for (Chunk* c : pushed) pushAway(*c, point, force, mode);
    for (Chunk* c : free) pushAway(*c, point, freeForce.value_or(force), mode);
}

}  // namespace platform
