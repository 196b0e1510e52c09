// Game-facing queries of the 2D world.
#include "platform/physics2d/Physics2D.h"

#include "platform/physics2d/PhysicsWorld2D.h"

namespace platform {

Vector2 Physics2D::gravity() {
    if (PhysicsWorld2D* w = PhysicsWorld2D::current()) return w->gravity();
    return {0, PhysicsWorld2D::defaultGravityY};
}

}  // namespace platform
