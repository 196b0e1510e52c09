// A stage made by a player rather than taken from the catalogue: buildings at free places on the
// ground, its own shots and star limits. The level scene plays it in place of "PlayLevel".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunValue.h"

namespace topple {

class CustomStage {
  public:
    struct Building {
        int number = 0;  // 0 to 53: the template Buildings/<number>
        float x = 0;     // metres along the ground, the cannon's side negative
        float z = 0;     // metres off the play plane, towards the backdrop positive
        float turn = 0;  // degrees about the vertical
    };

    std::vector<Building> buildings;  // one to four, placed in the catalogue's order for that many
    int shots = 1;
    int treeStars = 1;  // most shots for three stars
    int twoStars = 1;   // most shots for two stars
    int background = 0;
    // The catalogue place whose difficulty (blast, strength) the stage is played with.
    int difficulty = 0;
    std::string title;
    // Names the stage in the progress store: its stars live under "<key>_STARS", apart from the
    // catalogue's keys and counters.
    std::string key;

    // The progress-store key of the best stars earned on it.
    std::string starsKey() const { return key + "_STARS"; }

    // The custom stage the level scene plays in this run; none plays the catalogue's "PlayLevel".
    static platform::RunValue<std::optional<CustomStage>> playing;
};

}  // namespace topple
