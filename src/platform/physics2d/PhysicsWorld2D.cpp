// The 2D physics system's face to the frame loop: steps, listeners, gravity and its report section.
#include "platform/physics2d/PhysicsWorld2D.h"

#include <nlohmann/json.hpp>

#include "platform/core/Instance.h"
#include "platform/physics2d/detail/World2D.h"

namespace platform {
namespace {
// The running application's, published the way components publish themselves.
const Instance<PhysicsWorld2D> running;
}  // namespace

// Passes the frame loop's calls and the game's settings on to a World2D that it owns, and
// publishes itself so that current() can find it. Each fixed step goes straight to
// World2D::step(), which simulates and then notifies. Counts, gravity and the step number are read
// from that world when asked for, so nothing is cached here.
PhysicsWorld2D::PhysicsWorld2D() : impl_(std::make_unique<detail::World2D>()) {
    running.publish(*this);
}

// The world is torn down before this object is withdrawn, and its destructor clears the pointers
// that colliders and bodies hold into it.
PhysicsWorld2D::~PhysicsWorld2D() {
    impl_.reset();
    running.withdraw(*this);
}

PhysicsWorld2D* PhysicsWorld2D::current() {
    return running.get();
}

void PhysicsWorld2D::fixedStep(float dt) {
    impl_->step(dt);
}

void PhysicsWorld2D::sceneUnloading(Scene& scene) {
    impl_->sceneUnloading(scene);
}

void PhysicsWorld2D::report(nlohmann::json& report) const {
    const BodyCounts2D c = impl_->counts();
    // Awake counts dynamic bodies only, so it is at most the dynamic figure.
    report["physics2d"] = {{"dynamic", c.dynamic},
                           {"kinematic", c.kinematic},
                           {"static", c.staticBodies},
                           {"awake", c.awake},
                           {"steps", impl_->stepCount()}};
}

Vector2 PhysicsWorld2D::gravity() const {
    const b2Vec2 g = impl_->world().GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld2D::setGravity(const Vector2& g) {
    impl_->world().SetGravity(b2Vec2(g.x, g.y));
}

int PhysicsWorld2D::addContactListener(ContactListener listener) {
    return impl_->addListener(std::move(listener));
}

void PhysicsWorld2D::removeContactListener(int id) {
    impl_->removeListener(id);
}

BodyCounts2D PhysicsWorld2D::counts() const {
    return impl_->counts();
}

std::uint64_t PhysicsWorld2D::stepCount() const {
    return impl_->stepCount();
}

}  // namespace platform
