// A completion to show again without playing: the stage won, what it earned and the replay of
// the winning play, for the level scene that opens after the player has watched that play.
#pragma once

#include <filesystem>

namespace topple {

struct ShownCompletion {
    int stage = 0;                 // the catalogue stage won (a custom stage comes back through its own file)
    int stars = 0;                 // earned by the play
    int shots = 0;                 // fired in it
    bool lastStage = false;        // the game-finished panel, not the completion panel
    std::filesystem::path replay;  // the winning play, to watch again
};

}  // namespace topple
