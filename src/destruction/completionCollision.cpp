// Ground contact of pieces: retag, advance the bar, check completion.
#include "destruction/completionCollision.h"

#include <algorithm>

#include "level/manager.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace topple {

std::vector<platform::GameObject*> completionCollision::obj;

void completionCollision::start() {
    obj.clear();
}

void completionCollision::onCollisionEnter(const platform::Collision& collision) {
    // The body's object: a piece is its own rigid body.
    platform::GameObject* body =
        collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject;
    if (!body || !body->compareTag("Bullet")) return;
    if (std::find(obj.begin(), obj.end(), body) == obj.end()) {
        obj.push_back(body);
        body->setTag("floor");
        body->setLayer(rubbleLayer);
        if (manager::instance) manager::instance->FillingImage();
    }
    if (manager::instance) manager::instance->checklevelcomplition();
}

}  // namespace topple
