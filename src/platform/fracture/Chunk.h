// One piece of a fractured building: its place in the building and whether it is still held
// by it. An attached chunk is a kinematic body; a detached one falls under physics.
#pragma once

#include <vector>

#include "platform/core/Component.h"

namespace platform {

class FracturedBuilding;
class Rigidbody;

class Chunk : public Cloneable<Chunk> {
  public:
    Chunk() = default;
    explicit Chunk(int index) : index_(index) {}
    // A copy keeps the index and the attached flag; it is not a free chunk of the running world.
    Chunk(const Chunk& other);
    ~Chunk() override;

    // Place in the building's piece list: the index its bonds and ground flags use.
    int index() const { return index_; }
    bool isAttached() const { return attached_; }
    // The building on this chunk's parent, or null for a chunk on its own.
    FracturedBuilding* building() const;
    Rigidbody* body() const;

    // Lets the chunk go: its body becomes dynamic, and the building's support is checked once
    // for all of this step's detachments. False when it was already free.
    bool detach();

    // Chunks that came loose in a running scene and still exist, in the order they came loose.
    static const std::vector<Chunk*>& freeChunks();
    // Resting contact in a pile never quite stops: while a free chunk moves slower than `speed`
    // (m/s, and twice that in rad/s) its body takes `drag` per second, so the pile falls asleep.
    // Faster than that it has its own drag back.
    void settle(float speed, float drag);

    // A chunk removed from the scene no longer holds anything up.
    void onDestroy() override;

  private:
    friend class FracturedBuilding;
    // Switches the body to dynamic without telling the building.
    bool loosen();

    void unregister();

    int index_ = -1;
    bool attached_ = true;
    bool registered_ = false;  // in freeChunks()
    bool damped_ = false;
    float ownDrag_ = 0, ownAngularDrag_ = 0;
};

}  // namespace platform
