// One piece of a fractured building: its place in the building and whether it is still held
// by it. An attached chunk is a kinematic body; a detached one falls under physics.
#pragma once

#include "platform/core/Component.h"

namespace platform {

class FracturedBuilding;
class Rigidbody;

class Chunk : public Cloneable<Chunk> {
  public:
    Chunk() = default;
    explicit Chunk(int index) : index_(index) {}

    // Place in the building's piece list: the index its bonds and ground flags use.
    int index() const { return index_; }
    bool isAttached() const { return attached_; }
    // The building on this chunk's parent, or null for a chunk on its own.
    FracturedBuilding* building() const;
    Rigidbody* body() const;

    // Lets the chunk go: its body becomes dynamic, and the building's support is checked once
    // for all of this step's detachments. False when it was already free.
    bool detach();

    // A chunk removed from the scene no longer holds anything up.
    void onDestroy() override;

  private:
    friend class FracturedBuilding;
    // Switches the body to dynamic without telling the building.
    bool loosen();

    int index_ = -1;
    bool attached_ = true;
};

}  // namespace platform
