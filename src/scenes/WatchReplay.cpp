// The control only asks; the recorder writes the file and the program plays it.
#include "scenes/WatchReplay.h"

#include "scenes/ReplayRecorder.h"

namespace topple {

WatchReplay::WatchReplay() {
    registerMethod("watch", &WatchReplay::watch);
}

void WatchReplay::watch() {
    if (ReplayRecorder* recorder = ReplayRecorder::current()) recorder->watchNow();
}

}  // namespace topple
