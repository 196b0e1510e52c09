// The physics system's face to the frame loop: steps, listeners, counts and its report section.
#include "platform/physics/PhysicsWorld.h"

#include <nlohmann/json.hpp>

#include "platform/core/Instance.h"
#include "platform/physics/detail/BulletMath.h"
#include "platform/physics/detail/WorldImpl.h"

namespace platform {
namespace {
// The running application's, published the way components publish themselves.
const Instance<PhysicsWorld> running;
}  // namespace

// The implementation is built in the initialiser list, so a world that current() hands out already
// has its impl_.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>()) {
    running.publish(*this);
}

PhysicsWorld::~PhysicsWorld() {
    // The implementation goes while this world is still published. reset() clears the pointer
    // before it deletes, so impl_ already reads null to code that gets here through current()
    // during the teardown.
    impl_.reset();
    running.withdraw(*this);
}

PhysicsWorld* PhysicsWorld::current() {
    return running.get();
}

void PhysicsWorld::fixedStep(float dt) {
    impl_->step(dt);
}

void PhysicsWorld::sceneUnloading(Scene& scene) {
    impl_->sceneUnloading(scene);
}

void PhysicsWorld::report(nlohmann::json& report) const {
    // Taken once, so the four body figures describe the same moment.
    const BodyCounts c = impl_->counts();
    report["physics"] = {{"dynamic", c.dynamic},
                         {"kinematic", c.kinematic},
                         {"static", c.staticColliders},
                         {"sleeping", c.sleeping},
                         {"steps", impl_->stepCount()}};
}

Vector3 PhysicsWorld::gravity() const {
    return detail::toVec(impl_->world().getGravity());
}

// Bullet's discrete world keeps the value and passes it on to the bodies active at the time; the
// call wakes no sleeping body.
void PhysicsWorld::setGravity(const Vector3& g) {
    impl_->world().setGravity(detail::toBt(g));
}

// The returned id is the only handle for removal, since two std::function objects can't be
// compared.
int PhysicsWorld::addContactListener(ContactListener listener, ContactFilter filter) {
    return impl_->addListener(std::move(listener), filter);
}

void PhysicsWorld::removeContactListener(int id) {
    impl_->removeListener(id);
}

BodyCounts PhysicsWorld::counts() const {
    return impl_->counts();
}

std::uint64_t PhysicsWorld::stepCount() const {
    return impl_->stepCount();
}

void PhysicsWorld::setFreezesRestingBodies(bool on) {
    impl_->setFreezesRestingBodies(on);
}

int PhysicsWorld::solverIterations() const {
    return impl_->solverIterations();
}

}  // namespace platform
