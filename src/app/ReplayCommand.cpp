// `topple replay FILE`: the recorded play again, headless or in a window, and its verdict.
#include "app/ReplayCommand.h"

#include <fstream>
#include <iostream>

#include "platform/core/Application.h"
#include "platform/core/Hash.h"
#include "platform/render/Renderer.h"
#include "scenes/GameRuntime.h"
#include "scenes/ReplayPlayer.h"

namespace topple::app {
namespace {
int refuse(const ReplayRun& run, const std::string& why) {
    std::cerr << "topple: replay " << run.file.string() << ": " << why << "\n";
    return 2;
}
}  // namespace

int playReplay(const ReplayRun& run) {
    std::string error;
    auto replay = ReplayPlayer::open(run.file, error);
    if (!replay) return refuse(run, error);
    ReplayPlayer player(std::move(*replay));
    if (!player.start(error)) return refuse(run, error);
    player.app().addSystem(std::make_unique<platform::NullRenderer>());
    player.playToEnd();

    const std::uint64_t hash = player.worldHash();
    const std::uint64_t recorded = player.replay().worldHash;
    if (!run.reportFile.empty()) {
        nlohmann::json report = player.runtime().report();
        report["replay"] = {{"file", run.file.string()},
                            {"frames", player.framesPlayed()},
                            {"recordedHash", platform::toHex(recorded)},
                            {"playedHash", platform::toHex(hash)}};
        std::ofstream out(run.reportFile);
        out << report.dump(2) << "\n";
        if (!out) return refuse(run, "--report: cannot write " + run.reportFile);
    }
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
