// The 2D physics system: one Box2D world stepped at the fixed step beside the 3D one, with the
// contact notifications of each step.
//
// After each step every component of both objects hears, in the order Box2D began the contacts:
// onCollisionEnter2D once when two solid colliders start touching (again only after they parted)
// and onTriggerEnter2D once when a trigger starts overlapping any collider. Pairs with no dynamic
// body (static, kinematic) report nothing. A pair one of whose colliders left the world during
// delivery is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace platform {

class Collider2D;
namespace detail {
class World2D;
}

// One pair that started touching in a step.
struct ContactReport2D {
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    bool trigger = false;            // one of the two is a trigger
    Vector2 point{0.0f};             // average of the contact points (solid pairs)
    Vector2 normal{0, 1};            // points from b towards a
    Vector2 relativeVelocity{0.0f};  // a's velocity minus b's, before the step
};

struct BodyCounts2D {
    int dynamic = 0;
    int kinematic = 0;
    int staticBodies = 0;  // objects with colliders and no body
    int awake = 0;         // dynamic bodies not asleep
};

class PhysicsWorld2D : public EngineSystem {
  public:
    using ContactListener = std::function<void(const std::vector<ContactReport2D>&)>;
    static constexpr float defaultGravityY = -9.81f;

    PhysicsWorld2D();
    ~PhysicsWorld2D() override;
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    // The 2D world of the running application, or null when there is none.
    static PhysicsWorld2D* current();

    const char* name() const override { return "physics2d"; }
    // One Box2D step of exactly dt, then contact listeners, then game notifications.
    void fixedStep(float dt) override;
    void sceneUnloading(Scene& scene) override;
    void report(nlohmann::json& report) const override;

    Vector2 gravity() const;
    void setGravity(const Vector2& g);

    // Called after each step that began contacts, before game notifications. Returns an id for
    // removeContactListener.
    int addContactListener(ContactListener listener);
    void removeContactListener(int id);

    BodyCounts2D counts() const;
    std::uint64_t stepCount() const;

    detail::World2D& impl() { return *impl_; }

  private:
    std::unique_ptr<detail::World2D> impl_;
};

}  // namespace platform
