// Keeps Bullet and the transforms in step: moves made by game code go into Bullet before a step
// (kinematic follow, dynamic teleport, every object's layer), and dynamic bodies' poses come back
// into their transforms after it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>

#include "platform/physics/detail/Record.h"

namespace platform::detail {

class PoseWriter;

class PoseSync {
  public:
    // `rebuildStatic` puts a static collider back into the world afresh when its scale changed.
    PoseSync(btDiscreteDynamicsWorld& world, RecordList& dynamic, RecordList& kinematic, RecordList& fixed,
             std::function<void(Collider&)> rebuildStatic);

    void pushMoves(bool updateAabbs);
    // Dynamic bodies' poses into their transforms, parents' moves accounted for.
    void writeBack(std::uint64_t step);

  private:
    void writePose(const Record& r, PoseWriter& poses);
    void rewriteBelow(const Transform& moved, PoseWriter& poses, std::uint64_t step);

    btDiscreteDynamicsWorld& world_;
    RecordList& dynamic_;
    RecordList& kinematic_;
    RecordList& fixed_;
    std::function<void(Collider&)> rebuildStatic_;
};

}  // namespace platform::detail
