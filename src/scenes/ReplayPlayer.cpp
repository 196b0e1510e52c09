// Rebuilds a recorded play and feeds it its input; see ReplayPlayer.h.
#include "scenes/ReplayPlayer.h"

#include "catalogue/HandleStages.h"
#include "editor/StageFile.h"
#include "platform/core/Application.h"
#include "platform/core/BuildId.h"
#include "platform/core/Random.h"
#include "platform/core/TemporaryFolder.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/WorldHash.h"
#include "scenes/GameRuntime.h"

namespace topple {

// Watching a replay never touches the player's save: the playback keeps its store in a folder
// of its own, removed afterwards.
struct ReplayPlayer::Folder : platform::TemporaryFolder {
    Folder() : platform::TemporaryFolder("topple-replay") {}
};

// Each check fills `error` and returns nothing at the first failure, so a replay that comes back
// has passed them all. The build is compared before the game data is looked at, so a replay from
// another build is refused for that reason and not for its stage.
std::optional<platform::Replay> ReplayPlayer::open(const std::filesystem::path& file, std::string& error) {
    auto replay = platform::Replay::load(file, error);
    if (!replay) return std::nullopt;
    if (replay->build != platform::buildId()) {
        error = "recorded by another build of topple (" + replay->build.substr(0, 12) + ", this is " +
                platform::buildId().substr(0, 12) +
                "); only the build that recorded a replay plays it the same";
        return std::nullopt;
    }
    const auto stage = replay->game.find("stage");
    // Checked before narrowing: 4294967301 names no stage, not stage 5.
    if (stage == replay->game.end() || !stage->is_number_integer() ||
        !HandleStages::isStage(stage->get<long long>())) {
        error = "it names no stage of this game";
        return std::nullopt;
    }
    // The stage parsed here is thrown away: this is only a check, and start() parses the same data
    // again. `why` is filled by the parse alone, so a missing ground has its own message.
    if (const auto custom = replay->game.find("custom"); custom != replay->game.end()) {
        const StageGround* ground = StageGround::standard();
        std::string why;
        if (!ground || !StageFile::parse(*custom, "its stage", *ground, why)) {
            error = "its stage cannot be played: " + (ground ? why : "the building templates cannot be read");
            return std::nullopt;
        }
    }
    return replay;
}

// Nothing runs yet: runtime_ stays null until start(), so app(), runtime(), playFrame() and
// worldHash() must not be called before it.
ReplayPlayer::ReplayPlayer(platform::Replay replay)
    : replay_(std::move(replay)), folder_(std::make_unique<Folder>()) {}

// Defined here because the unique_ptr members need Folder and GameRuntime complete to delete them.
// Members go in reverse order, so the run ends before the folder holding its data is removed.
ReplayPlayer::~ReplayPlayer() = default;

bool ReplayPlayer::start(std::string& error) {
    if (!*folder_) {
        error = "no temporary folder to play it in";
        return false;
    }
    RunOptions options;
    options.dataDir = folder_->path();
    options.seed = replay_.seed;
    options.development = replay_.development;
    options.width = replay_.width;
    options.height = replay_.height;
    options.scene = replay_.scene;
    // The fallback of 0 is only reached by a replay that did not come through open(), which
    // insists on a stage.
    options.stage = replay_.game.value("stage", 0);
    if (const auto custom = replay_.game.find("custom"); custom != replay_.game.end()) {
        std::string why;
        if (const StageGround* ground = StageGround::standard())
            if (auto file = StageFile::parse(*custom, "its stage", *ground, why))
                options.customStage = file->toCustomStage();
    }
    options.recordReplays = false;
    runtime_ = std::make_unique<GameRuntime>(options);
    // The play began from this clock and random source; its input replaces the live feed.
    runtime_->app().timeState() = replay_.time;
    // Set before runtime_->start() loads the scene, since ReplayRecorder took this state before
    // the recorded scene was built. Set any later, random numbers drawn while building would
    // differ from the play.
    platform::Random::setState(replay_.random);
    runtime_->app().system<platform::InputSystem>()->playBack(replay_.input);
    if (!runtime_->start()) {
        error = "no scene named '" + replay_.scene + "'";
        return false;
    }
    return true;
}

platform::Application& ReplayPlayer::app() {
    return runtime_->app();
}

// finished() guards the index: with 120 frames the last valid one is 119, and played_ stands at
// 120 after the end.
float ReplayPlayer::nextFrameSeconds() const {
    if (replay_.fixedFrames || finished()) return runtime_->app().config().headlessFrameSeconds;
    return replay_.input.frames[static_cast<std::size_t>(played_)].realSeconds;
}

// The length is read before framePlayed() moves the count on, so the first call uses frame 0. A
// caller driving its own frames must keep the same order.
bool ReplayPlayer::playFrame() {
    if (finished()) return false;
    runtime_->app().runFrame(nextFrameSeconds());
    framePlayed();
    return true;
}

void ReplayPlayer::playToEnd() {
    while (playFrame()) {
    }
}

// Hashes the active scene as it stands now. The recording's hash was taken after its last frame,
// so matches() means something only once finished() is true.
std::uint64_t ReplayPlayer::worldHash() const {
    return platform::worldHash(runtime_->app().activeScene());
}

}  // namespace topple
