// The 3D physics system: one Bullet discrete dynamics world stepped at the fixed step, with the
// contact and trigger notifications of each step and the hook the fracture layer listens on.
//
// After each step every component of both objects hears, in the order Bullet reports the pairs:
// onCollisionEnter once when two solid colliders start touching (again only after they parted),
// onTriggerEnter once when a trigger starts overlapping any collider, and onTriggerStay in every
// step of that overlap (the first included). Static colliders and kinematic bodies share Bullet's
// static filter group, so their pairs report nothing, a kinematic body's trigger over a static
// collider included. A pair one of whose colliders left the world during delivery is skipped.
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

// Which solid contacts a listener hears.
enum class ContactFilter {
    All,
    // Only contacts a kinematic body takes part in. Kinematic bodies never touch static colliders
    // or each other, so each of these is a kinematic body met by a dynamic one: strikes on things
    // held in place, without the far more numerous contacts of loose bodies among themselves.
    Kinematic,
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

    // Called after each step that has contacts for it, before game notifications, with the
    // step's solid contacts that pass the filter, in the order Bullet reports them. Returns an id
    // for removeContactListener.
    int addContactListener(ContactListener listener, ContactFilter filter = ContactFilter::All);
    void removeContactListener(int id);

    BodyCounts counts() const;
    std::uint64_t stepCount() const;
    // Solver passes of the last step: the most any body in the world asks for.
    int solverIterations() const;
    // Whether loose bodies at rest are frozen until struck (on by default). Off, the world is
    // Bullet's own simulation step for step, as benchmarks against plain Bullet need.
    void setFreezesRestingBodies(bool on);

    detail::WorldImpl& impl() { return *impl_; }

  private:
    std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace platform
