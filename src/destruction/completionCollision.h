// On the ground: records each building piece that reaches it, once, and drives the completion check.
// A recorded piece carries the same contact on, so rubble landing on the ground's rubble counts too.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace topple {

class LevelSession;

class completionCollision : public platform::Cloneable<completionCollision> {
  public:
    // The play whose pieces it records; handed over by the scene, passed on to the heap.
    LevelSession* session = nullptr;
    // A recorded piece moves to this layer: it has done its part, and a scene may let balls fly
    // through it, so that counted rubble never shields what still stands or blocks the cannon.
    static constexpr int rubbleLayer = 9;

    completionCollision() = default;
    // On a recorded piece: part of the heap on the ground, not the ground itself.
    explicit completionCollision(bool heap) : heap_(heap) {}

    void onCollisionEnter(const platform::Collision& collision) override;

  private:
    bool heap_ = false;
};

}  // namespace topple
