// Proving a stage file: the skilled bot must win it within its shots, the naive player measures
// it, and the skilled bot's winning shots become the file's proof, replayed to the bit to check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "bot/StageBot.h"
#include "editor/StageFile.h"

namespace topple {

struct StageCheck {
    BotPlay skilled;
    BotPlay aimed;  // aims as a person does, with a person's error
    BotPlay naive;
    bool winnable = false;  // the skilled bot won within the stage's shots
    int threeStars = 0;     // the limits the plays propose
    int twoStars = 0;
    StageProof proof;  // the skilled bot's play, meaningful when winnable
    // Set when the skilled bot won but its play did not repeat: no proof can be given.
    std::string problem;
};

// Three stars: the skilled bot's shots and a quarter more (at least one more). Two stars: the
// aimed player's shots when it won, else the naive player's when it won, else halfway from three
// stars to the allowance. Both kept within the allowance, two never below three. A player that
// lost is given as nothing.
void proposeStars(int allowance, int skilledShots, std::optional<int> aimedShots,
                  std::optional<int> naiveShots, int& three, int& two);

// Empty when the file's proof replays on this build to the world it names; otherwise why not.
// `scratch` holds the throwaway save of the replay.
std::string verifyProof(const StageFile& file, const std::filesystem::path& scratch);

// Plays the stage with the three players (`progress` hears the skilled bot's shots) and, when it is
// winnable, replays the winning shots to make sure the proof holds.
StageCheck checkStage(const StageFile& file, std::uint64_t seed, const std::filesystem::path& scratch,
                      const std::function<void(int shot)>& progress = {});

}  // namespace topple
