// Reads the replayed level through its controller, as the report does.
#include "scenes/WinWatch.h"

#include "level/manager.h"
#include "scenes/ReplayPlayer.h"

namespace topple {

// Polls the current level to tell when a replay should start to show and when it has shown enough;
// over keeps its times between calls.
bool WinWatch::shotFired() const {
    const manager* level = manager::instance;
    return level && level->session && level->session->shotsFired() > 0;
}

bool WinWatch::over() {
    if (player_.finished()) return true;
    manager* level = manager::instance;
    if (!level) return false;
    for (platform::GameObject* panel : {level->levelCompletionPanal, level->gameFinished})
        if (panel && panel->activeSelf()) panel->setActive(false);
    const double now = platform::Time::timeAsDouble();
    if (!level->isComplete()) return false;
    if (wonAt_ < 0) wonAt_ = now;
    // Any movement restarts the count: won at 12 s and still from 15 s ends at 17 s, while a pile
    // that keeps moving ends at 22 s.
    if (level->somethingMoving())
        stillAt_ = -1;
    else if (stillAt_ < 0)
        stillAt_ = now;
    if (now - wonAt_ >= longestAfter) return true;
    return stillAt_ >= 0 && now - stillAt_ >= afterRest && now - wonAt_ >= afterRest;
}

}  // namespace topple
