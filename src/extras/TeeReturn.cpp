// A held ball (on the tee, or caught in a drag) is never returned: the throw is not over.
#include "extras/TeeReturn.h"

#include <glm/geometric.hpp>

#include "extras/Ball.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace topple {

void TeeReturn::update() {
    platform::Rigidbody2D* body = ball ? ball->gameObject().getComponent<platform::Rigidbody2D>() : nullptr;
    if (!body || body->isKinematic()) {
        over_ = 0;
        return;
    }
    const platform::Vector3 at = ball->pos();
    const bool out = at.x < roomMin.x || at.x > roomMax.x || at.y < roomMin.y || at.y > roomMax.y;
    const bool kept = at.x >= keepMin.x && at.x <= keepMax.x && at.y >= keepMin.y && at.y <= keepMax.y;
    const bool resting = glm::length(body->velocity()) < restSpeed && !kept;
    const bool down = at.y < floorY;
    over_ = out || resting || down ? over_ + platform::Time::deltaTime() : 0.0f;
    if (over_ < seconds) return;
    over_ = 0;
    ball->DesactivateRb();
    ball->transform().setPosition(tee);
    ++returns_;
}

}  // namespace topple
