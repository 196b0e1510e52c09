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
    // A recorded piece moves to this layer: it has done its part, and a scene may let balls fly
    // through it, so that counted rubble never shields what still stands or blocks the cannon.
    static constexpr int rubbleLayer = 9;

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace topple
