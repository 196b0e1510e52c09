// `topple stage new|check`: stage files made on the command line and proven by the bot, and the
// loading of a stage file for a run of the game or of the bot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "level/CustomStage.h"

namespace topple::app {

struct StageNewOptions {
    std::string buildings;  // "3,48": building numbers, first to fourth
    std::optional<int> shots;
    int background = 0;
    std::string title = "My stage";
    std::string author;
    std::filesystem::path out;
};
// Writes an unproven stage with the buildings at the level's anchors for that many; 0, or 2
// with one line when the arguments or the file are refused.
int stageNew(const StageNewOptions& options);

// Proves the stage with the skilled bot and measures it with the aimed and naive players; with `write`, the
// proof and the proposed star limits go into the file. 0 winnable within its shots, 1 not, 2
// when the file is refused (its proof included, unless it is being proven again).
int stageCheck(const std::filesystem::path& file, bool json, bool write, std::uint64_t seed);

// The stage of a stage file for a run: refused (nothing, and `error` says why) when the file is,
// or when its proof does not replay on this build. An unproven stage plays, with a warning.
std::optional<CustomStage> loadStageFile(const std::filesystem::path& file, std::string& error);

}  // namespace topple::app
