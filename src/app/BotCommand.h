// `topple bot`: plays stages headless with the stage bot, on several processes at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bot/StageBot.h"

namespace topple::app {

// Plays the stages on `jobs` processes; prints a JSON object or a table. The exit code.
int runBot(const std::vector<int>& stages, int jobs, bool json, std::uint64_t seed, BotPlayer player);

}  // namespace topple::app
