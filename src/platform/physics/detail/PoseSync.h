// Keeps Bullet and the transforms in step: moves made by game code go into Bullet before a step
// (kinematic follow, dynamic teleport, every object's layer), and dynamic bodies' poses come back
// into their transforms after it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/physics/detail/Record.h"

namespace platform::detail {

class PoseWriter;

class PoseSync {
  public:
    // `rebuildStatic` puts a static collider back into the world afresh when its scale changed.
    // `placements` is the run's count of placement and layer changes (null: look every time).
    PoseSync(btDiscreteDynamicsWorld& world, RecordList& dynamic, RecordList& kinematic, RecordList& fixed,
             std::function<void(Collider&)> rebuildStatic, const std::uint64_t* placements);

    // Ray casts and overlaps push too, often many times between two steps: when nothing has been
    // placed or relayered since the last look, every record is as it was and only the triggers
    // riding moving bodies follow them.
    void pushMoves(bool updateAabbs);
    // The dynamic bodies that carry triggers (a ball and its burst trigger), kept by the world as
    // they come and go: a push with nothing placed follows only theirs.
    void carrierAdded(Record& r) { carriers_.push_back(&r); }
    void carrierRemoved(Record& r) { std::erase(carriers_, &r); }
    // Dynamic bodies' poses into their transforms, parents' moves accounted for.
    void writeBack();

  private:
    // A moving body's triggers go where it is.
    void followRiders(Record& r, bool updateAabbs);
    void writePose(const Record& r, PoseWriter& poses);
    void rewriteBelow(const Transform& moved, PoseWriter& poses);

    btDiscreteDynamicsWorld& world_;
    RecordList& dynamic_;
    RecordList& kinematic_;
    RecordList& fixed_;
    std::function<void(Collider&)> rebuildStatic_;
    const std::uint64_t* placements_;
    std::optional<std::uint64_t> lookedAt_;  // the placement count of the last full look
    std::vector<Record*> carriers_;
};

}  // namespace platform::detail
