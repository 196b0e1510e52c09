// Bots that play a stage the way a player would: they look at what stands on screen, point at a
// spot, release, and wait for the debris to settle. The skilled one proves every stage winnable;
// the aimed one shoots at buildings with a person's unsteady hand; the naive one, firing at random
// spots, shows how hard a stage is for a careless player.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "level/CustomStage.h"

namespace topple {

// Who plays: the skilled bot aims at what brings a building down; the aimed one at the middle of
// the standing building most worth a ball, with a person's error, firing as soon as the cannon is
// ready; the naive one fires at a random spot on the near face of a random building that counts.
enum class BotPlayer { Skilled, Aimed, Naive };

// "skilled", "aimed" or "naive"; nothing for any other word.
std::optional<BotPlayer> parseBotPlayer(const std::string& name);
const char* botPlayerName(BotPlayer player);

struct BotResult {
    int stage = 0;
    bool won = false;
    int shots = 0;
    int stars = 0;
    double gameSeconds = 0;
    int pieces = 0;
    int recorded = 0;
    int threshold = 0;
    // Empty when the stage was played; otherwise why not (a building that cannot be loaded).
    std::string notPlayed;
    // The first contact of the stage's shots nearest the muzzle: metres, and what the ball met
    // ("piece", "rubble", "ground"). Absent while no ball has met anything.
    std::optional<float> nearestContact;
    std::string nearestContactMet;
    // The same among the contacts with rubble only: what a cannon buried under debris meets.
    std::optional<float> nearestRubble;

    nlohmann::json toJson() const;
};

// "3,27,100-120" to the stage indices in order; nothing (and a message) when malformed or out of range.
std::optional<std::vector<int>> parseStageList(const std::string& text, std::string& error);

// Plays one stage headless from a fresh save in dataDir. The aimed and naive players' draws come
// from a stream of their own (seed and stage), so the game's random source runs as in any other run.
BotResult playStage(int stage, std::uint64_t seed, const std::filesystem::path& dataDir,
                    BotPlayer player = BotPlayer::Skilled);

// A custom stage's play, shot by shot, so that it can be played again to the bit.
struct BotShot {
    long frame = 0;  // the frame whose input puts the pointer over the aim; press and release follow
    float x = 0, y = 0;
};
struct BotPlay {
    BotResult result;
    std::vector<BotShot> shots;
    // Where the pointer went while the shots were chosen, each a frame's push.
    std::vector<BotShot> looks;
    long frames = 0;              // the frame the play ended on (its completion, when won)
    std::uint64_t worldHash = 0;  // of the world on that frame
};
// Plays a custom stage headless as playStage does a catalogue one; `progress` hears each shot.
BotPlay playCustomStage(const CustomStage& stage, std::uint64_t seed, const std::filesystem::path& dataDir,
                        BotPlayer player = BotPlayer::Skilled,
                        const std::function<void(int shot)>& progress = {});
// Plays the shots and looks of an earlier play on the same stage and seed, to frame `frames`.
BotPlay replayShots(const CustomStage& stage, std::uint64_t seed, const std::filesystem::path& dataDir,
                    const std::vector<BotShot>& shots, const std::vector<BotShot>& looks, long frames);

}  // namespace topple
