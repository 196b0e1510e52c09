// A stage file: a stage a player made, as JSON that can be shared: its buildings and where they
// stand, its shots, background and star limits, who made it, and the bot's proof that it can be
// won. The format is described in docs/stage-format.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/StageGround.h"
#include "level/CustomStage.h"

namespace topple {

struct StageProof {
    struct Shot {
        long frame = 0;  // the frame the pointer is put over the aim; pressed and released the next two
        float x = 0;     // pointer in screen pixels, origin bottom left, on a 600x1000 screen
        float y = 0;
    };
    std::string build;  // the build that proved it: only that build replays it exactly
    std::uint64_t seed = 1;
    std::vector<Shot> shots;
    // Where the pointer went while the shots were chosen: the cannon turns after it, so the
    // muzzle, and every ball, depend on it.
    std::vector<Shot> looks;
    static constexpr std::size_t maxLooksPerShot = 64;
    long frames = 0;  // the frame on which the stage was complete
    std::uint64_t worldHash = 0;
};

struct StageFile {
    static constexpr const char* formatName = "topple-stage";
    static constexpr int formatVersion = 1;
    static constexpr std::size_t maxFileBytes = 256 * 1024;
    static constexpr int maxShots = 200;
    static constexpr std::size_t maxText = 80;

    std::string title = "My stage";
    std::string author;
    int background = 0;
    int shots = 1;
    int threeStars = 1;
    int twoStars = 1;
    int difficulty = 0;
    std::vector<CustomStage::Building> buildings;
    std::optional<StageProof> proof;

    // Reads a stage, checking every field and where every building stands. On the first fault
    // `error` is "<fileName>: <field>: <what is wrong>" and nothing is returned; never throws.
    static std::optional<StageFile> parse(const nlohmann::json& json, std::string_view fileName,
                                          const StageGround& ground, std::string& error);
    // Reads and parses a file; a missing, oversized or malformed file is an error the same way.
    static std::optional<StageFile> load(const std::filesystem::path& file, const StageGround& ground,
                                         std::string& error);

    nlohmann::json toJson() const;
    // Writes the file whole or not at all (a temporary file renamed over it).
    bool save(const std::filesystem::path& file, std::string& error) const;

    // A digest of what is played (buildings, places, shots, limits, background, difficulty): the
    // same stage under another title or author keeps its progress.
    std::string digest() const;
    // The stage for the level scene, its progress under "STAGE_<digest>".
    CustomStage toCustomStage() const;
    // The file of a custom stage (no author, no proof): what a replay of its play keeps.
    static StageFile fromCustomStage(const CustomStage& stage);
};

}  // namespace topple
