// The 3D physics system: one Bullet discrete dynamics world stepped at the fixed step, with the
// contact and trigger notifications of each step and the hook the fracture layer listens on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace platform {

class Collider;
namespace detail {
class WorldImpl;
}

// One touching pair of solid colliders in a step.
struct ContactReport {
    Collider* a = nullptr;
    Collider* b = nullptr;
    Vector3 point{0.0f};             // average of the contact points
    Vector3 normal{0, 1, 0};         // points from b towards a
    float impulse = 0;               // sum of the impulses the step applied at the points
    Vector3 relativeVelocity{0.0f};  // a's velocity minus b's, before the step
};

struct BodyCounts {
    int dynamic = 0;
    int kinematic = 0;
    int staticColliders = 0;  // colliders without a body, triggers included
    int sleeping = 0;         // dynamic or kinematic bodies asleep
};

class PhysicsWorld : public EngineSystem {
public:
    using ContactListener = std::function<void(const std::vector<ContactReport>&)>;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the running application, or null when there is none.
    static PhysicsWorld* current();

    const char* name() const override { return "physics"; }
    // One Bullet step of exactly dt, then contact listeners, then game notifications.
    void fixedStep(float dt) override;
    void sceneUnloading(Scene& scene) override;
    void report(nlohmann::json& report) const override;

    Vector3 gravity() const;
    void setGravity(const Vector3& g);

    // Called after each step, before game notifications, with every solid contact of the step.
    // Returns an id for removeContactListener.
    int addContactListener(ContactListener listener);
    void removeContactListener(int id);

    BodyCounts counts() const;
    std::uint64_t stepCount() const;
    // Solver passes of the last step: the most any body in the world asks for.
    int solverIterations() const;

    detail::WorldImpl& impl() { return *impl_; }

private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace platform
