// On the ground: records each building piece that reaches it, once, and drives the completion check.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace topple {

class completionCollision : public platform::Cloneable<completionCollision> {
public:
    // The recorded pieces of the level play, in the order of their first ground contact.
    static std::vector<platform::GameObject*> obj;

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace topple
