// Level plays to replay files: what the play began from, its input, the world it ended with.
#include "scenes/ReplayRecorder.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "editor/StageFile.h"
#include "level/manager.h"
#include "platform/core/Application.h"
#include "platform/core/BuildId.h"
#include "platform/core/FolderBoundary.h"
#include "platform/core/Instance.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/WorldHash.h"
#include "platform/services/GamesServerClient.h"
#include "platform/storage/ProgressStore.h"
#include "progress/Constantes.h"
#include "scenes/GameScenes.h"

namespace topple {
namespace {
// The running application's recorder, published the way components publish themselves.
const platform::Instance<ReplayRecorder> running;
constexpr std::string_view suffix = ".replay.json";

constexpr std::string_view partSuffix = ".replay.json.part";
// A write takes milliseconds: a part file this old was left by a run that died while writing.
constexpr auto partLeftFor = std::chrono::minutes(1);

bool endsWith(const std::string& name, std::string_view end) {
    return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
}

bool isReplayFile(const std::filesystem::path& p) {
    return endsWith(p.filename().string(), suffix);
}

// The plain files of the folder (links are not followed out of it, nor removed through).
std::vector<std::filesystem::path> plainFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == std::filesystem::file_type::regular) files.push_back(it->path());
    return files;
}

// UTC now, as ISO 8601 for people and as a file name that sorts by time.
std::pair<std::string, std::string> timestamps() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The part of the second that strftime cannot print: 1700000000123 ms since the epoch leaves
    // 123.
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char iso[32], file[32];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::strftime(file, sizeof file, "%Y%m%d-%H%M%S", &utc);
    char withMs[40];
    // Padding to three digits keeps the names in time order: 7 ms becomes "-007", which sorts
    // before "-123".
    std::snprintf(withMs, sizeof withMs, "%s-%03ld", file, ms);
    return {iso, withMs};
}
}  // namespace

ReplayRecorder::ReplayRecorder(std::filesystem::path folder, std::uint64_t seed, bool development)
    : folder_(std::move(folder)), seed_(seed), development_(development) {
    running.publish(*this);
    published.publish(*this);
    if (!leavesDataFolder()) removeLeftovers();
}

ReplayRecorder::~ReplayRecorder() {
    published.withdraw(*this);
    running.withdraw(*this);
}

ReplayRecorder* ReplayRecorder::current() {
    return running.get();
}

void ReplayRecorder::sceneLoaded(platform::Scene& scene) {
    if (scene.name() != levelSceneName) return;
    auto* input = platform::Application::current().system<platform::InputSystem>();
    if (!input || input->playingBack()) return;
    // A win shown again after watching it is no play: its replay is the one watched.
    if (manager::showCompletion.get()) return;
    platform::Application& app = platform::Application::current();
    platform::Replay play;
    play.build = platform::buildId();
    play.seed = seed_;
    play.scene = scene.name();
    play.game = {{"stage", platform::ProgressStore::current().getInt(Constantes::PLAY_LEVEL, 0)}};
    // A custom stage is kept whole: the replay plays it again without its file.
    if (const auto& custom = CustomStage::playing.get())
        play.game["custom"] = StageFile::fromCustomStage(*custom).toJson();
    play.width = app.config().width;
    play.height = app.config().height;
    play.development = development_;
    play.random = randomAtLoad_;
    play.time = timeAtLoad_;
    play_ = std::move(play);
    winSent_ = false;
    input->startRecording();
}

void ReplayRecorder::endFrame() {
    platform::GamesServerClient* server = platform::GamesServerClient::current();
    if (!server || !play_ || winSent_) return;
    manager* level = manager::instance;
    platform::Application& app = platform::Application::current();
    if (!level || app.activeScene().findObjectOfType<manager>() != level || !level->isComplete()) return;
    auto* input = app.system<platform::InputSystem>();
    if (!input || !input->recording()) return;
    // The replay up to this frame's end, won: the server plays it to here and finds the same
    // world. It goes into the client's queue on disk before anything is sent.
    winSent_ = true;
    platform::Replay won = *play_;
    won.input = input->recordedSoFar();
    won.fixedFrames = std::all_of(won.input.frames.begin(), won.input.frames.end(), [&](const auto& f) {
        return f.realSeconds == app.config().headlessFrameSeconds;
    });
    won.worldHash = platform::worldHash(app.activeScene());
    won.recordedAt = timestamps().first;
    if (!server->queue(won.toJson().dump()))
        platform::Log::error("games server: the won play was not kept for sending");
}

// A level play ends here, while finish() can still hash the level as the active scene. The
// snapshot is then taken whichever scene is leaving, since the next one may be a level.
void ReplayRecorder::sceneUnloading(platform::Scene& scene) {
    if (play_ && scene.name() == play_->scene) finish();
    // A scene load unloads the scene before it (the empty one at the start of a run) first.
    randomAtLoad_ = platform::Random::state();
    timeAtLoad_ = platform::Application::current().timeState();
}

std::optional<std::filesystem::path> ReplayRecorder::finish() {
    if (!play_) return std::nullopt;
    platform::Replay play = std::move(*play_);
    play_.reset();
    platform::Application& app = platform::Application::current();
    auto* input = app.system<platform::InputSystem>();
    if (!input || !input->recording()) return std::nullopt;
    play.input = input->stopRecording();
    if (play.input.frames.empty()) return std::nullopt;  // loaded and left in the same frame
    // A headless frame always lasts the fixed length; a window frame what was measured.
    play.fixedFrames = std::all_of(play.input.frames.begin(), play.input.frames.end(), [&](const auto& f) {
        return f.realSeconds == app.config().headlessFrameSeconds;
    });
    play.worldHash = platform::worldHash(app.activeScene());
    const auto [iso, stamp] = timestamps();
    play.recordedAt = iso;

    if (const auto outside = leavesDataFolder()) {
        platform::Log::error("replay: the play was not saved: " + folder_.string() + " " + *outside);
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::filesystem::path file;
    for (int n = 0;; ++n) {
        const std::string what = play.game.contains("custom")
                                     ? std::string("-mystage")
                                     : "-stage" + std::to_string(play.game["stage"].get<int>());
        file = folder_ / (stamp + (n ? "-" + std::to_string(n) : std::string()) + what + std::string(suffix));
        if (!std::filesystem::exists(file, ec)) break;
    }
    std::string error;
    if (!play.save(file, error)) {
        platform::Log::error("replay: the play was not saved: " + error);
        return std::nullopt;
    }
    written_.push_back(file);
    prune();
    return file;
}

void ReplayRecorder::watchNow() {
    if (watch_) return;  // a second tap while the run winds down
    const manager* level = manager::instance;
    if (level && level->shownCompletion()) {
        // The panel of a win already watched: the same replay again.
        watchedWin_ = level->shownCompletion();
        watch_ = watchedWin_->replay;
        platform::Application::current().quit();
        return;
    }
    if (level && level->isComplete())
        watchedWin_ = ShownCompletion{level->playedStage(),
                                      std::max(level->starsAwarded(), 0),
                                      level->session ? level->session->shotsFired() : 0,
                                      level->gameFinished && level->gameFinished->activeSelf(),
                                      {}};
    watch_ = finish();
    if (watchedWin_ && watch_) watchedWin_->replay = *watch_;
    if (!watch_) {
        platform::Log::error("replay: there is no replay of this play to watch");
        return;
    }
    platform::Application::current().quit();
}

std::optional<std::string> ReplayRecorder::leavesDataFolder() const {
    return platform::FolderBoundary::leaves(folder_.parent_path(), folder_);
}

void ReplayRecorder::removeLeftovers() const {
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& file : plainFiles(folder_)) {
        if (!endsWith(file.filename().string(), partSuffix)) continue;
        const auto written = std::filesystem::last_write_time(file, ec);
        if (!ec && now - written > partLeftFor) std::filesystem::remove(file, ec);
    }
}

void ReplayRecorder::prune() const {
    // A replays/ that leads out of the data folder is never pruned: its files are not ours.
    if (leavesDataFolder()) return;
    removeLeftovers();
    std::vector<std::filesystem::path> files;
    for (const auto& file : plainFiles(folder_))
        if (isReplayFile(file)) files.push_back(file);
    if (files.size() <= static_cast<std::size_t>(kept)) return;
    std::sort(files.begin(), files.end());  // names begin with the time they were recorded
    std::error_code ec;
    for (std::size_t i = 0; i + kept < files.size(); ++i) std::filesystem::remove(files[i], ec);
}

// The "replays" key is left out altogether when this run wrote no file, so a reader must not
// expect an empty list.
void ReplayRecorder::report(nlohmann::json& report) const {
    if (written_.empty()) return;
    nlohmann::json files = nlohmann::json::array();
    for (const auto& f : written_) files.push_back(f.string());
    report["replays"] = files;
}

}  // namespace topple
