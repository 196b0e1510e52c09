// The root of a fractured building: which chunks are bonded, which rest on the ground, how hard
// a strike must be to break one loose, and the support rule that drops what nothing holds up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Chunk;

class FracturedBuilding : public Cloneable<FracturedBuilding> {
  public:
    FracturedBuilding() = default;
    // Bonds are index pairs into the chunk list; pairs out of range are dropped.
    FracturedBuilding(int chunkCount, const std::vector<std::array<int, 2>>& bonds,
                      const std::vector<bool>& ground, float strength);
    FracturedBuilding(const FracturedBuilding& other);
    ~FracturedBuilding() override;

    int chunkCount() const;
    std::span<const int> neighbours(int index) const;
    bool isGround(int index) const;

    // Impulse in N·s: a dynamic body striking an attached chunk harder than this breaks it loose.
    float strength() const { return strength_; }
    // Non-positive or non-finite values are refused with one error line.
    void setStrength(float strength);
    // A strike also frees the struck chunk's bonded neighbours within this many metres of the contact.
    float strikeRadius() const { return strikeRadius_; }
    void setStrikeRadius(float radius);
    // Touches slower than this (m/s along the contact normal) are resting contact, not strikes.
    float strikeSpeed() const { return strikeSpeed_; }
    void setStrikeSpeed(float speed);

    // The load rule: a chunk that rested on others (bonded to chunks below it) falls once fewer
    // than this share of them still hold; what rested on it may follow. A column knocked out drops
    // the floor it carried; a piece off a corner drops nothing. 0, the default, leaves only the
    // path-to-ground rule. Values outside 0 to 1 are refused with one error line.
    float loadShare() const { return loadShare_; }
    void setLoadShare(float share);

    // The chunks by index, found among this object's children; null where a chunk is missing.
    std::vector<Chunk*> chunks() const;
    int attachedCount() const;

    // Frees chunk `index`; support is checked later, once for all detachments of the step.
    bool detach(int index);
    // A strike of `impulse` (N·s, the push the struck chunk takes) at `point`: frees the chunk and
    // its bonded neighbours near the point, and passes the impulse on to the struck chunk.
    void strike(Chunk& struck, const Vector3& point, const Vector3& impulse);
    // Frees every attached chunk that has no path of bonds to an attached ground chunk. Runs only
    // when something was freed since the last check; returns how many chunks it freed.
    int applySupport();
    bool supportPending() const { return pending_; }

    // Applies the support rule of every building with detachments not yet checked, in the order
    // their first detachment happened.
    static void applyPendingSupport();

    // How many attached chunks would come loose, by the load and support rules, if the chunks
    // `loosened` were freed now: what a player who knows the building expects of a hit. Changes
    // nothing.
    int predictFall(std::span<const int> loosened) const;

  private:
    friend class Chunk;
    struct Topology {
        std::vector<int> offsets;  // neighbours of i: [offsets[i], offsets[i + 1])
        std::vector<int> neighbours;
        std::vector<char> ground;
    };
    void markPending();
    void clearPending();

    std::shared_ptr<const Topology> topology_ = std::make_shared<const Topology>(Topology{{0}, {}, {}});
    float strength_ = 1000;
    float strikeRadius_ = 1.0f;
    float strikeSpeed_ = 1.0f;
    float loadShare_ = 0;
    // Per chunk, the bonded chunks below it as it stood: noted at the first support check, while
    // every chunk still stands where the template put it (freed chunks have not moved yet).
    mutable std::vector<std::vector<int>> supporters_;
    // The children's chunks as last looked up, kept while the children (by object id) and their
    // component counts stay the same: the planner asks for them thousands of times a shot.
    struct ChildChunk {
        const Transform* child;
        std::uint32_t id;
        size_t components;
        Chunk* chunk;
    };
    mutable std::vector<ChildChunk> childChunks_;
    bool pending_ = false;
    void noteSupporters(const std::vector<Chunk*>& all) const;
    // Both rules over an attached flag per chunk, which they lower for what falls.
    void fall(std::vector<char>& attached) const;
};

}  // namespace platform
