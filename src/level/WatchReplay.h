// The completion panel's "Watch the replay" control: ends the play just won as a replay file and
// has the run show it, then go on with the game.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class WatchReplay : public platform::Cloneable<WatchReplay> {
  public:
    WatchReplay();
    // Bound to the control. Does nothing in a run that keeps no replays (a playback itself).
    void watch();
};

}  // namespace topple
