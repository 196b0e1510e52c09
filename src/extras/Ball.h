// The drag-to-launch ball: switches its 2D body between held (kinematic, still) and free, and
// takes the launch as an impulse.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Rigidbody2D;
}

namespace topple {

class Ball : public platform::Cloneable<Ball> {
  public:
    Ball();
    Ball(const Ball& other);

    platform::Rigidbody2D* rb = nullptr;  // the body on the ball's own object

    void awake() override;

    // The world position of the ball's object.
    platform::Vector3 pos() const;
    // An instant change of momentum: the velocity changes by force / mass.
    void Push(const platform::Vector2& force);
    // Gravity and impulses move the ball again.
    void ActivateRb();
    // Stops the ball where it is and holds it there.
    void DesactivateRb();
    // Back to the home screen.
    void goToMain();

  private:
    platform::Rigidbody2D* body();
};

}  // namespace topple
