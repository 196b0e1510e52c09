// Loose bodies that have come to rest leave the solver until something strikes them: a frozen
// body is held in place like a kinematic one, so it no longer joins the island of whatever still
// moves beside it, and a pile of rubble stops costing solver passes long before all of it sleeps.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "platform/physics/detail/Record.h"

namespace platform::detail {

class RestingBodies {
  public:
    // A body slower than these, for this long, is frozen.
    static constexpr float restSpeed = 0.15f;         // m/s
    static constexpr float restAngularSpeed = 0.35f;  // rad/s
    static constexpr float restTime = 0.5f;           // s
    // A frozen body is thawed by a moving body that touches it faster than this.
    static constexpr float strikeSpeed = 0.5f;  // m/s

    // After a step whose touches the contact pass has counted: frozen bodies that lost a touch
    // thaw, bodies at rest long enough freeze.
    static void afterStep(RecordList& dynamic, float dt);
    // Before a step: a frozen body that game code woke (a push, a teleport, a wake-up) thaws.
    static void thawIfWoken(Record& r) {
        if (r.frozen() && r.object->getActivationState() != ISLAND_SLEEPING) thaw(r);
    }
    // The dispatcher's near callback: a frozen body that a moving one is about to strike thaws.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    // Gives a frozen body back its mass and motion; nothing for one that is not frozen.
    static void thaw(Record& r);

  private:
    static void freeze(Record& r);
};

}  // namespace platform::detail
