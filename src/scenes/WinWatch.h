// Watching a win the way a player wants to see it: the replay's frames before the first shot run
// unseen, the play shows at its own pace, and it ends two seconds after the last piece has
// settled (or after the win, if that comes later), not wherever the recording stopped.
#pragma once

#include "platform/core/Time.h"

namespace topple {

class ReplayPlayer;

class WinWatch {
  public:
    static constexpr double afterRest = 2.0;      // game seconds shown once all is still
    static constexpr double longestAfter = 10.0;  // a pile that never settles ends here

    explicit WinWatch(ReplayPlayer& player) : player_(player) {}

    // True once the play's first shot has left the cannon (the watch starts showing there).
    bool shotFired() const;
    // Called after every frame shown; true once the watch has shown enough. Keeps the level's own
    // end panels out of the picture: the watch ends with its own words.
    bool over();

  private:
    ReplayPlayer& player_;
    double wonAt_ = -1;    // game time of the win, once seen
    double stillAt_ = -1;  // game time since which nothing has moved, once the stage is won
};

}  // namespace topple
