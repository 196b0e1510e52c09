// Queries of the 3D physics world for game code: ray casts, sphere overlaps, gravity, body counts
// and each collider's world shape for debug drawing.
#pragma once

#include <functional>
#include <limits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Rigidbody* rigidbody = nullptr;
};

// A collider's shape as it stands in the world, for the renderer's debug view.
struct ColliderView {
    const Collider* collider = nullptr;
    ColliderShape shape = ColliderShape::Box;
    Matrix4 world{1.0f};        // placement of the shape's centre: translation and rotation
    Vector3 halfExtents{0.0f};  // box, scaled
    float radius = 0;           // sphere, scaled
    const std::vector<Vector3>* points = nullptr;  // convex hull, in the shape's space, before scale
    Vector3 scale{1.0f};                           // scale applied to the hull points
    bool isTrigger = false;
};

class Physics {
  public:
    static constexpr unsigned allLayers = ~0u;
    static constexpr unsigned defaultRaycastLayers = ~(1u << GameObject::ignoreRaycastLayer);

    // Brings the world up to date with what was moved by hand (transforms set, objects placed)
    // since the last step or sync. The queries below change nothing: they see the world as the
    // last step or sync left it, so a query that must see this frame's moves follows a sync.
    static void syncTransforms();

    // The nearest solid collider on the ray within maxDistance on a layer in layerMask.
    // False, with hit untouched, when nothing is hit or no physics world runs.
    static bool raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        unsigned layerMask = defaultRaycastLayers);
    // Solid colliders that overlap the sphere, each once.
    static std::vector<Collider*> overlapSphere(const Vector3& center, float radius,
                                                unsigned layerMask = allLayers);
    // Solid colliders that overlap the box of those half extents, turned by `rotation`, each once.
    static std::vector<Collider*> overlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& rotation, unsigned layerMask = allLayers);
    // While ignored, bodies and colliders on layers a and b pass through each other: no contacts,
    // no trigger entries. A layer changed at run time counts from the next step. Rays and
    // overlaps still meet both. Layers outside 0 to 31 are one error line and change nothing. The
    // pairs belong to the running world: a new application starts with every pair colliding.
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool layersCollide(int a, int b);
    static Vector3 gravity();
    static void setGravity(const Vector3& g);
    static BodyCounts counts();
    // Calls f for every collider in the world.
    static void forEachCollider(const std::function<void(const ColliderView&)>& f);
};

}  // namespace platform
