// What the level's controls may ask of the run's replay recorder, which the run installs from
// above the game folders: the recorder publishes itself as this while it runs.
#pragma once

#include "platform/core/Instance.h"

namespace topple {

class ReplayKeeper {
  public:
    // Ends the play in progress as a replay file and has the run show it.
    virtual void watchNow() = 0;

    // The running application's keeper, or null (a run that keeps no replays).
    static ReplayKeeper* current() { return published.get(); }

  protected:
    ~ReplayKeeper() = default;
    static constexpr platform::Instance<ReplayKeeper> published{};
};

}  // namespace topple
