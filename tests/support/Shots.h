// Tests that stand in for the cannon: shots counted as used or spent, through the session's own
// writers, the way a play would have counted them.
#pragma once

#include "level/LevelSession.h"

namespace topple::test {

// `shots` counted as fired while the shots left stay as they were (the balls came from rewarded
// videos): a test of what the shots used earn, not of running out.
inline void useShots(LevelSession& session, int shots) {
    session.grantShots(shots);
    for (int k = 0; k < shots; ++k) session.fireShot();
}

// Every shot left fired: the play is out of shots.
inline void spendShots(LevelSession& session) {
    while (session.shotsLeft() > 0) session.fireShot();
}

}  // namespace topple::test
