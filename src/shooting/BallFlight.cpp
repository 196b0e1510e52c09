// The ball's first contact and its way out of the rubble at the muzzle.
#include "shooting/BallFlight.h"

#include "level/LevelSession.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "shooting/BallPath.h"

namespace topple {

void BallFlight::launch(int shot, const platform::Vector3& muzzle, const platform::Vector3& velocity) {
    shot_ = shot;
    muzzle_ = muzzle;
    velocity_ = velocity;
    metSomething_ = false;
    const platform::PhysicsWorld* world = platform::PhysicsWorld::current();
    launchStep_ = world ? world->stepCount() : 0;
    if (auto* body = gameObject().getComponent<platform::Rigidbody>()) body->setPassesThroughDynamic(true);
}

void BallFlight::update() {
    // Checked after every step: the next one meets loose pieces once the ball is clear.
    auto* body = gameObject().getComponent<platform::Rigidbody>();
    if (body && body->passesThroughDynamic() &&
        glm::length(transform().position() - muzzle_) >= BallPath::clearReach)
        body->setPassesThroughDynamic(true);
}

void BallFlight::onTriggerEnter(platform::Collider& other) {
    // The trigger sphere stops the ball at building pieces only; elsewhere it flies on.
    if (other.gameObject().compareTag("Bullet")) met(other.gameObject());
}

void BallFlight::onCollisionEnter(const platform::Collision& collision) {
    if (collision.gameObject) met(*collision.gameObject);
}

void BallFlight::met(const platform::GameObject& other) {
    if (metSomething_ || shot_ < 0 || !session) return;
    metSomething_ = true;
    // The step that found the contact looked at the ball where the step before left it, in free
    // flight: that is where it met, whatever the contact did to it since.
    const platform::PhysicsWorld* world = platform::PhysicsWorld::current();
    const std::uint64_t steps = world ? world->stepCount() - launchStep_ : 1;
    const int before = steps > 0 ? static_cast<int>(steps - 1) : 0;
    LevelSession::FirstContact contact;
    contact.point = BallPath::positionAfter(muzzle_, velocity_, before);
    contact.t = platform::Time::time();
    contact.distance = glm::length(contact.point - muzzle_);
    contact.kind = BallPath::kindOf(other);
    session->noteFirstContact(shot_, contact);
}

}  // namespace topple
