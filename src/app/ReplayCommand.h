// `topple replay FILE`: plays a recorded level play back frame for frame, in a window or
// headless, and checks that the world ends as it did when it was recorded.
#pragma once

#include <filesystem>
#include <string>

namespace topple::app {

struct ReplayRun {
    std::filesystem::path file;
    bool headless = false;
    std::string reportFile;      // the run report of the playback, when not empty
    std::string screenshotFile;  // a picture of the last frame, when not empty
};

// 0 when the playback ends with the recorded world; 1 when it does not; 2 when the file is
// refused (not a replay, edited, or from another build).
int playReplay(const ReplayRun& run);

// How the player left a watched win: Back (or Escape, or no window to watch in), Watch again,
// or the window closed.
enum class WatchEnd { Back, Again, Closed };
// Shows a won play in a window, from its first shot to a moment after its pieces came to rest,
// at its own pace with the replay's controls, then "That was your winning play" and the choices.
WatchEnd watchWin(const std::filesystem::path& file);

}  // namespace topple::app
