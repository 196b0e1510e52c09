// What the games server's commands do; see ServerCommands.h.
#include "app/ServerCommands.h"

#include <unistd.h>

#include <iostream>

#include "catalogue/HandleStages.h"
#include "platform/core/Application.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/storage/DataDirectory.h"
#include "scenes/LevelReport.h"
#include "scenes/ReplayPlayer.h"
#include "server/GamesServer.h"

namespace topple::app {
namespace {
std::filesystem::path thisProgram() {
    // The running image itself, even if the file was replaced since: the plays are verified by
    // the very build that serves them.
    return "/proc/self/exe";
}
}  // namespace

void ServerCommands::add(CLI::App& app) {
    serverCommand =
        app.add_subcommand("server", "Run the games server: players, verified plays, leaderboards");
    serverCommand->add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port)")
        ->capture_default_str();
    serverCommand->add_option("--db", db,
                              "Database: a SQLite file, or postgresql://… (default: games-server.sqlite3 in "
                              "the data folder)");
    serverCommand->add_option("--data-dir", serverDataDir, "Folder of the default database");
    serverCommand->add_option("--verifiers", verifiers, "Threads verifying plays (default: one per core)")
        ->check(CLI::Range(1, 256));
    serverCommand
        ->add_option("--verdict-wait", verdictWait,
                     "Seconds a submission waits for its verdict before answering")
        ->check(CLI::Range(0, 600))
        ->capture_default_str();

    verifyCommand = app.add_subcommand("verify-play", "Re-simulate one play and print what it earned (JSON)");
    verifyCommand->group("");  // the server's own child, not a command for people
    verifyCommand->add_option("file", verifyFile, "A replay file")->required();
}

bool ServerCommands::execute(int& code) {
    if (serverCommand && serverCommand->parsed()) {
        code = server();
        return true;
    }
    if (verifyCommand && verifyCommand->parsed()) {
        code = verifyPlay();
        return true;
    }
    return false;
}

int ServerCommands::server() {
    server::ServerConfig config;
    config.listen = listen;
    config.db =
        db.empty() ? (platform::DataDirectory::get(serverDataDir) / "games-server.sqlite3").string() : db;
    config.verifiers = verifiers;
    config.verdictWaitMs = verdictWait * 1000;
    config.program = thisProgram();
    return server::GamesServer::run(config);
}

int ServerCommands::verifyPlay() {
    platform::Log::setEcho(false);
    nlohmann::json out = {{"verified", false}};
    auto say = [&] {
        std::cout << platform::JsonText::of(out) << std::endl;
        return 0;
    };
    std::string error;
    auto replay = ReplayPlayer::open(verifyFile, error);
    if (!replay) {
        out["error"] = error;
        return say();
    }
    // A development run has the developer's shortcuts: its plays prove nothing.
    if (replay->development) {
        out["error"] = "it was played in a development build";
        return say();
    }
    ReplayPlayer player(std::move(*replay));
    if (!player.start(error)) {
        out["error"] = error;
        return say();
    }
    player.app().addSystem(std::make_unique<platform::NullRenderer>());
    // The level as it stood after the last frame it was still running (a play may end with
    // the player leaving the level), and the stage it loaded: a won stage moves the stage to
    // play on to the next one.
    nlohmann::json level;
    int stage = -1;
    while (player.playFrame()) {
        nlohmann::json now = levelReport();
        if (now.is_null()) continue;
        if (stage < 0) stage = now.value("stage", -1);
        level = std::move(now);
    }
    if (!player.matches()) {
        out["error"] = "the simulation ends differently from the recording";
        return say();
    }
    if (!level.is_object() || !level.value("complete", false)) {
        out["error"] = "the play did not win its stage";
        return say();
    }
    if (!HandleStages::isStage(stage)) {
        out["error"] = "it names no stage of this game";
        return say();
    }
    const StageModel& model = *HandleStages::listStages()[static_cast<std::size_t>(stage)];
    out = {{"verified", true},
           {"stage", stage},
           {"stars", level.value("stars", 0)},
           {"pieces", level.value("recorded", 0)},
           {"lastShot", level.value("starcount", 0) == model.bulletNumber},
           {"buildings", model.buildingCount()}};
    return say();
}

}  // namespace topple::app
