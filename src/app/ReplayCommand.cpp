// `topple replay FILE`: the recorded play again, headless or in a window with pause, step and
// speed, and its verdict.
#include "app/ReplayCommand.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Hash.h"
#include "platform/core/JsonText.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "scenes/ReplayBar.h"
#include "scenes/ReplayPlayer.h"
#include "scenes/SceneKit.h"
#include "scenes/WatchEndPanel.h"
#include "scenes/WinWatch.h"

namespace topple::app {
namespace {
using Clock = std::chrono::steady_clock;

int refuse(const ReplayRun& run, const std::string& why) {
    std::cerr << "topple: replay " << run.file.string() << ": " << why << "\n";
    return 2;
}

std::string speedText(double speed) {
    char buf[16];
    std::snprintf(buf, sizeof buf, speed < 1 ? "%.2gx" : "%.0fx", speed);
    return buf;
}

platform::Text& viewerLabel(platform::Scene& scene, const std::string& keys) {
    return ReplayBar::build(scene, keys);
}

// Plays in a window at the recorded pace times `speed`: Space pauses, the right arrow steps a
// paused replay by one recorded frame, the up and down arrows change the speed, Escape ends it.
// It ends by itself at the last frame, or once `done` says so after a frame. False when the
// player ended it before.
bool watch(ReplayPlayer& player, platform::WindowRunner& window, platform::Text& status,
           const std::function<bool()>& done = {}) {
    auto& input = *player.app().system<platform::InputSystem>();
    double speed = 1;
    bool paused = false, step = false;
    auto due = Clock::now();
    auto describe = [&] {
        // Said before the frame is drawn: the frame on screen is the next one.
        const long shown = std::min(player.framesPlayed() + 1, player.frameCount());
        const std::string where =
            "frame " + std::to_string(shown) + " / " + std::to_string(player.frameCount());
        status.text = "REPLAY  " + where + "  " + speedText(speed) + (paused ? "  paused" : "");
        window.setTitle("Topple replay: " + where + (paused ? ", paused" : "") + ", " + speedText(speed));
    };
    describe();
    while (!player.finished() && !(done && done())) {
        for (platform::Key key : input.takeViewerKeys()) {
            if (key == platform::Key::Escape) return false;
            if (key == platform::Key::Space) paused = !paused;
            if (key == platform::Key::RightArrow && paused) step = true;
            if (key == platform::Key::UpArrow) speed = std::min(8.0, speed * 2);
            if (key == platform::Key::DownArrow) speed = std::max(0.125, speed / 2);
            describe();
            due = Clock::now();
        }
        const bool play = paused ? step : Clock::now() >= due;
        if (!play) {
            if (!window.idle(player.app())) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        step = false;
        const float seconds = player.nextFrameSeconds();
        describe();
        if (!window.frameOf(player.app(), seconds)) return false;
        player.framePlayed();
        due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds / speed));
    }
    return true;
}

// After the last recorded frame the world goes on by itself, under the verdict, until the
// player closes the window or presses Escape.
void linger(ReplayPlayer& player, platform::WindowRunner& window, platform::Text& status,
            const std::string& verdict) {
    auto& input = *player.app().system<platform::InputSystem>();
    status.text = verdict;
    window.setTitle("Topple replay: " + verdict);
    for (;;) {
        for (platform::Key key : input.takeViewerKeys())
            if (key == platform::Key::Escape) return;
        window.waitForNextFrame();
        if (!window.frame(player.app())) return;
    }
}
}  // namespace

WatchEnd watchWin(const std::filesystem::path& file) {
    std::string error;
    auto replay = ReplayPlayer::open(file, error);
    if (!replay) {
        std::cerr << "topple: watch " << file.string() << ": " << error << "\n";
        return WatchEnd::Back;
    }
    ReplayPlayer player(std::move(*replay));
    if (!player.start(error)) {
        std::cerr << "topple: watch " << file.string() << ": " << error << "\n";
        return WatchEnd::Back;
    }
    platform::WindowRunner window;
    platform::WindowConfig config;
    config.width = player.replay().width;
    config.height = player.replay().height;
    config.title = "Topple: your winning play";
    if (!window.open(player.app(), config)) {
        // No window to watch in: the play is still there, and the game goes on as from Back.
        player.app().addSystem(std::make_unique<platform::NullRenderer>());
        return WatchEnd::Back;
    }
    // The time before the first shot is aiming and thinking: it runs unseen.
    WinWatch win(player);
    window.renderer()->setDrawing(false);
    while (!player.finished() && !win.shotFired()) {
        if (!window.frameOf(player.app(), player.nextFrameSeconds())) return WatchEnd::Closed;
        player.framePlayed();
    }
    window.renderer()->setDrawing(true);
    platform::Text& status =
        viewerLabel(player.app().activeScene(), "Space pause  Right step  Up/Down speed  Esc back");
    if (!watch(player, window, status, [&win] { return win.over(); }))
        return window.closedByPlayer() ? WatchEnd::Closed : WatchEnd::Back;
    // The world stands on under the last words until the player chooses.
    if (platform::GameObject* band = platform::SceneManager::find(ReplayBar::name)) band->setActive(false);
    WatchEndPanel& end = WatchEndPanel::build(player.app().activeScene());
    window.setTitle("Topple: that was your winning play");
    // The rest of the recording no longer plays: the player's own pointer answers the panel.
    player.app().system<platform::InputSystem>()->endPlayback();
    for (;;) {
        window.waitForNextFrame();
        if (!window.frame(player.app())) return WatchEnd::Closed;
        if (platform::Input::getKeyDown(platform::Key::Escape)) return WatchEnd::Back;
        win.over();  // keeps the level's own panels away
        if (end.choice == WatchEndPanel::Choice::Again) return WatchEnd::Again;
        if (end.choice == WatchEndPanel::Choice::Back) return WatchEnd::Back;
    }
}

int playReplay(const ReplayRun& run) {
    std::string error;
    auto replay = ReplayPlayer::open(run.file, error);
    if (!replay) return refuse(run, error);
    ReplayPlayer player(std::move(*replay));
    if (!player.start(error)) return refuse(run, error);

    // A window to watch in, or a hidden one for a picture; without either, headless.
    platform::WindowRunner window;
    bool windowed = false;
    if (!run.headless || !run.screenshotFile.empty()) {
        platform::WindowConfig config;
        config.width = player.replay().width;
        config.height = player.replay().height;
        config.visible = !run.headless;
        config.title = "Topple replay";
        windowed = window.open(player.app(), config);
        if (!windowed && !run.headless)
            std::cerr << "topple: no display is available; playing the replay headless\n";
    }
    if (!windowed) player.app().addSystem(std::make_unique<platform::NullRenderer>());

    bool whole = true;
    platform::Text* status = nullptr;
    if (windowed && !run.headless) {
        status = &viewerLabel(player.app().activeScene(), "Space pause  Right step  Up/Down speed  Esc end");
        whole = watch(player, window, *status);
    } else if (windowed) {
        window.renderer()->setDrawing(false);
        while (!player.finished()) {
            if (player.framesPlayed() + 1 == player.frameCount()) window.renderer()->setDrawing(true);
            window.frameOf(player.app(), player.nextFrameSeconds());
            player.framePlayed();
        }
        window.renderer()->present();
    } else {
        player.playToEnd();
    }
    if (windowed && !run.screenshotFile.empty() && !window.screenshot(run.screenshotFile))
        return refuse(run, "--screenshot: cannot write " + run.screenshotFile);

    const std::uint64_t hash = player.worldHash();
    const std::uint64_t recorded = player.replay().worldHash;
    if (!run.reportFile.empty()) {
        nlohmann::json report = player.runtime().report();
        report["replay"] = {{"file", run.file.string()},
                            {"frames", player.framesPlayed()},
                            {"recordedHash", platform::toHex(recorded)},
                            {"playedHash", platform::toHex(hash)}};
        std::string error;
        if (!platform::JsonText::write(run.reportFile, report, 2, error))
            return refuse(run, "--report: cannot write " + run.reportFile + ": " + error);
    }
    if (!whole) {
        std::cout << "replay " << run.file.string() << ": stopped at frame " << player.framesPlayed()
                  << " of " << player.frameCount() << "\n";
        return 0;
    }
    if (status)
        linger(player, window, *status,
               hash == recorded ? "The replay ended as it was played"
                                : "The replay ended differently from the play");
    if (hash != recorded) {
        std::cerr << "topple: replay " << run.file.string()
                  << ": the world ends differently from the recording (hash " << platform::toHex(hash)
                  << ", recorded " << platform::toHex(recorded) << ")\n";
        return 1;
    }
    std::cout << "replay " << run.file.string() << ": " << player.framesPlayed()
              << " frames played; the world ends as recorded (" << platform::toHex(hash) << ")\n";
    return 0;
}

}  // namespace topple::app
