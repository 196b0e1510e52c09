// The control only asks; the recorder writes the file and the program plays it.
#include "level/WatchReplay.h"

#include "level/ReplayKeeper.h"

namespace topple {

WatchReplay::WatchReplay() {
    registerMethod("watch", &WatchReplay::watch);
}

void WatchReplay::watch() {
    if (ReplayKeeper* keeper = ReplayKeeper::current()) keeper->watchNow();
}

}  // namespace topple
