// A replay: everything needed to play one stretch of a run again, frame for frame, in the same
// build: where the clock and the random source stood, the input of every frame, and the hash of
// the world at the end to check the playback against. Stored as one JSON file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Hash.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"

namespace platform {

struct Replay {
    static constexpr int formatVersion = 1;
    // No real replay comes near this; anything larger is refused unread.
    static constexpr std::uintmax_t maxFileBytes = 32u << 20;
    static constexpr long long maxFrames = 1'000'000;  // over four hours at 60 frames a second

    std::string build;                               // buildId() of the program that recorded it
    std::string recordedAt;                          // UTC, ISO 8601, for people
    std::uint64_t seed = 0;                          // the run's --seed
    std::string scene;                               // the scene the recording began in
    nlohmann::json game = nlohmann::json::object();  // what the game adds (the stage, say)
    int width = 600;
    int height = 1000;
    bool development = false;
    RandomState random;  // the random source when the recording began
    TimeState time;      // the clock when the recording began
    // True when every frame lasted the fixed headless length; false when the real length of
    // each frame was measured and recorded (window runs).
    bool fixedFrames = true;
    InputRecording input;
    std::uint64_t worldHash = 0;  // of the world after the last frame

    // The file's JSON, with a digest of the rest so that an edited file is noticed.
    nlohmann::json toJson() const;
    // Nothing, and `error` says what is wrong, when the JSON is not a whole replay of this
    // format or its digest does not match its content.
    static std::optional<Replay> fromJson(const nlohmann::json& j, std::string& error);

    // The digest a file carries over the rest of its JSON (`body`, without "digest").
    static std::uint64_t digest(const nlohmann::json& body);

    // Writes the file whole or not at all (a temporary file renamed over it).
    bool save(const std::filesystem::path& file, std::string& error) const;
    static std::optional<Replay> load(const std::filesystem::path& file, std::string& error);
};

}  // namespace platform
