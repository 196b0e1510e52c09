// Plays a replay back: the run rebuilt from the recorded seed, clock and random source in a
// throwaway data folder, the recorded input fed in frame by frame, the world hash compared at
// the end. The caller drives the frames (headless, or through a window).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/Replay.h"

namespace platform {
class Application;
}

namespace topple {

class GameRuntime;

class ReplayPlayer {
  public:
    // Reads a replay this build can play; nothing, and `error` says why in one clause, when the
    // file is not a whole replay, was edited, names no stage or comes from another build.
    static std::optional<platform::Replay> open(const std::filesystem::path& file, std::string& error);

    explicit ReplayPlayer(platform::Replay replay);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Loads the recorded scene; false, with `error`, when it cannot.
    bool start(std::string& error);
    platform::Application& app();
    GameRuntime& runtime() { return *runtime_; }
    const platform::Replay& replay() const { return replay_; }

    long framesPlayed() const { return played_; }
    long frameCount() const { return static_cast<long>(replay_.input.frames.size()); }
    bool finished() const { return played_ >= frameCount(); }
    // The real length of the next recorded frame (the fixed length for a headless recording).
    float nextFrameSeconds() const;
    // Counts a frame that the caller ran with nextFrameSeconds().
    void framePlayed() { ++played_; }
    // Runs the next frame headless; false once every frame was played.
    bool playFrame();
    // Runs the rest headless.
    void playToEnd();

    // The world now, and whether it is the world the recording ended with.
    std::uint64_t worldHash() const;
    bool matches() const { return worldHash() == replay_.worldHash; }

  private:
    struct Folder;
    platform::Replay replay_;
    std::unique_ptr<Folder> folder_;
    std::unique_ptr<GameRuntime> runtime_;
    long played_ = 0;
};

}  // namespace topple
