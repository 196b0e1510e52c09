// A hash of where every body of a scene stands: two runs that end with the same hash ended with
// every body in the same place, to the bit.
#pragma once

#include <cstdint>

namespace platform {

class Scene;

// FNV-1a over the position and rotation bits of each active object with a Rigidbody, in the
// scene's load order.
std::uint64_t worldHash(const Scene& scene);

}  // namespace platform
