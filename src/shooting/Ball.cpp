// The ball's body switches and the way home.
#include "shooting/Ball.h"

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

platform::Vector3 Ball::pos() const {
    return transform().position();
}

void Ball::Push(const platform::Vector2& force) {
    if (rb) rb->addForce(force, platform::ForceMode2D::Impulse);
}

void Ball::ActivateRb() {
    if (rb) rb->setKinematic(false);
}

void Ball::DesactivateRb() {
    if (!rb) return;
    rb->setVelocity({0, 0});
    rb->setAngularVelocity(0);
    rb->setKinematic(true);
}

void Ball::goToMain() {
    platform::SceneManager::loadScene("HomeSene");
}

}  // namespace topple
