// The ball's body switches and the way home.
#include "extras/Ball.h"

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace topple {

Ball::Ball() {
    registerMethod("goToMain", &Ball::goToMain);
}

// The body is looked up again on the copy's own object: a pointer into the original would be wrong.
Ball::Ball(const Ball& other) : Cloneable<Ball>(other) {}

void Ball::awake() {
    rb = gameObject().getComponent<platform::Rigidbody2D>();
}

platform::Rigidbody2D* Ball::body() {
    // A body added to the object after the ball woke is found on first use.
    if (!rb) rb = gameObject().getComponent<platform::Rigidbody2D>();
    return rb;
}

platform::Vector3 Ball::pos() const {
    return transform().position();
}

void Ball::Push(const platform::Vector2& force) {
    if (auto* b = body()) b->addForce(force, platform::ForceMode2D::Impulse);
}

void Ball::ActivateRb() {
    if (auto* b = body()) b->setKinematic(false);
}

void Ball::DesactivateRb() {
    auto* b = body();
    if (!b) return;
    b->setVelocity({0, 0});
    b->setAngularVelocity(0);
    b->setKinematic(true);
}

void Ball::goToMain() {
    platform::SceneManager::loadScene("HomeSene");
}

}  // namespace topple
