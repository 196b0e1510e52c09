// Keeps a replay of every level play: from the level scene's load to its unload (or the end of
// the run), the input of each frame, then a file in the data folder's replays/, the newest few
// dozen kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "level/ReplayKeeper.h"
#include "level/ShownCompletion.h"
#include "platform/core/EngineSystem.h"
#include "platform/input/Replay.h"

namespace topple {

class ReplayRecorder : public platform::EngineSystem, public ReplayKeeper {
  public:
    static constexpr int kept = 30;  // replay files kept in the folder, newest first

    // `folder` (replays/ of the data folder) is created when the first replay is written; `seed` is
    // the run's --seed. A folder that is a link leading out of the data folder is refused: no replay
    // is written there and nothing in it is ever removed. Part files left by a run that died while
    // writing go as the recorder starts and after each write.
    ReplayRecorder(std::filesystem::path folder, std::uint64_t seed, bool development);
    const char* name() const override { return "replays"; }

    void sceneLoaded(platform::Scene& scene) override;
    void sceneUnloading(platform::Scene& scene) override;
    // A play against a games server is sent once it is won: the replay of the play so far.
    void endFrame() override;
    void report(nlohmann::json& report) const override;

    // Ends the play in progress and writes its file (the run is ending, or the player asked to
    // watch it); the file, or nothing when no play was in progress or it could not be written.
    std::optional<std::filesystem::path> finish();
    // Ends the play in progress as a replay file and asks the run to stop, so that the program
    // can show it (watchRequest() names it); one error line when it cannot be kept.
    void watchNow() override;
    const std::optional<std::filesystem::path>& watchRequest() const { return watch_; }
    // The win the player asked to watch: its stage, stars and shots, for the panel to come back to.
    const std::optional<ShownCompletion>& watchedWin() const { return watchedWin_; }
    // The replay files written by this run, oldest first.
    const std::vector<std::filesystem::path>& written() const { return written_; }
    // The running application's recorder, or null.
    static ReplayRecorder* current();

    ~ReplayRecorder() override;

  private:
    // Where folder_ leads when that is outside the data folder, for the error line.
    std::optional<std::string> leavesDataFolder() const;
    void removeLeftovers() const;
    void prune() const;

    std::filesystem::path folder_;
    std::uint64_t seed_;
    bool development_;
    // Where the random source and the clock stood as the last scene went, before the next one
    // was built: a playback restores them before it builds the level scene.
    platform::RandomState randomAtLoad_;
    platform::TimeState timeAtLoad_;
    std::optional<platform::Replay> play_;  // the play being recorded: all but its input and end
    std::vector<std::filesystem::path> written_;
    std::optional<std::filesystem::path> watch_;
    std::optional<ShownCompletion> watchedWin_;
    bool winSent_ = false;  // the play in progress was won and handed to the games server
};

}  // namespace topple
