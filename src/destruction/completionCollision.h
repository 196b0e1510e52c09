// On the ground: records each building piece that reaches it, once, and drives the completion check.
// A recorded piece carries the same contact on, so rubble landing on the ground's rubble counts too.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/RunValue.h"

namespace topple {

class completionCollision : public platform::Cloneable<completionCollision> {
  public:
    // The recorded pieces of the level play, in the order of their first ground contact.
    static platform::RunValue<std::vector<platform::GameObject*>> obj;
    // A recorded piece moves to this layer: it has done its part, and a scene may let balls fly
    // through it, so that counted rubble never shields what still stands or blocks the cannon.
    static constexpr int rubbleLayer = 9;

    completionCollision() = default;
    // On a recorded piece: part of the heap on the ground, not the ground itself.
    explicit completionCollision(bool heap) : heap_(heap) {}

    void start() override;
    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    bool heap_ = false;
};

}  // namespace topple
