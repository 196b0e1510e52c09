// Keeps Bullet and the transforms in step: moves made by game code go into Bullet before a step
// (kinematic follow, dynamic teleport, every object's layer), and dynamic bodies' poses come back
// into their transforms after it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <optional>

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
    // The push before a step. When nothing was placed since the last look, the triggers riding
    // bodies are left to the step's own pass over the bodies, which calls followRiders (true).
    bool pushMovesBeforeStep();
    // A moving body's triggers go where it is.
    void followRiders(Record& r, bool updateAabbs);
    // Dynamic bodies' poses into their transforms, parents' moves accounted for.
    void writeBack();

  private:
    void writePose(const Record& r, PoseWriter& poses);
    void rewriteBelow(const Transform& moved, PoseWriter& poses);

    btDiscreteDynamicsWorld& world_;
    RecordList& dynamic_;
    RecordList& kinematic_;
    RecordList& fixed_;
    std::function<void(Collider&)> rebuildStatic_;
    const std::uint64_t* placements_;
    std::optional<std::uint64_t> lookedAt_;  // the placement count of the last full look
};

}  // namespace platform::detail
