// A bot that plays a stage the way a player would: it looks at what stands on screen, points
// at a spot, releases, and waits for the debris to settle. Used to prove and tune every stage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace topple {

struct BotResult {
    int stage = 0;
    bool won = false;
    int shots = 0;
    int stars = 0;
    double gameSeconds = 0;
    int pieces = 0;
    int recorded = 0;
    int threshold = 0;

    nlohmann::json toJson() const;
};

// "3,27,100-120" to the stage indices in order; nothing (and a message) when malformed or out of range.
std::optional<std::vector<int>> parseStageList(const std::string& text, std::string& error);

// Plays one stage headless from a fresh save in dataDir.
BotResult playStage(int stage, std::uint64_t seed, const std::filesystem::path& dataDir);

}  // namespace topple
