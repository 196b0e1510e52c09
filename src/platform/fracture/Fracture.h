// The fracture layer's queries and operations on fractured buildings: the chunk ray cast and
// the chunk impact that the game drives.
#pragma once

#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

class Chunk;
struct RaycastHit;

class Fracture {
  public:
    // The first surface along the ray (unlimited length, default layers); the chunk of the object
    // hit, or failing that of its parent; null when the ray meets no chunk. `hit` is filled only
    // when a chunk is found.
    static Chunk* chunkRaycast(const Ray& ray, RaycastHit* hit = nullptr);
    // Detaches `chunk` and the chunks of its building within `radius` of `point` (support rules
    // may detach more), and pushes them, and free chunks within the radius when asked, away
    // from `point` with `force` (an impulse in N·s unless `mode` says otherwise); the free chunks
    // with `freeForce` when given. A non-finite argument or a negative radius is one error line
    // and nothing happens.
    static void chunkImpact(Chunk& chunk, const Vector3& point, float force, float radius,
                            bool includeFreeChunks = true, ForceMode mode = ForceMode::Impulse,
                            std::optional<float> freeForce = std::nullopt);
};

}  // namespace platform
