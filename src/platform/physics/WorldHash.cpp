// The world hash: bodies in load order, each its position then its rotation.
#include "platform/physics/WorldHash.h"

#include "platform/core/GameObject.h"
#include "platform/core/Hash.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

std::uint64_t worldHash(const Scene& scene) {
    std::uint64_t h = fnv1aStart;
    for (const Rigidbody* body : scene.findObjectsOfType<Rigidbody>()) {
        const Transform& t = body->gameObject().transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        const float values[] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
        h = fnv1a(values, sizeof values, h);
    }
    return h;
}

}  // namespace platform
