// What the games server's commands do; see ServerCommands.h.
#include "app/ServerCommands.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "catalogue/HandleStages.h"
#include "platform/core/Application.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/services/GamesServerClient.h"
#include "platform/storage/DataDirectory.h"
#include "scenes/LevelReport.h"
#include "scenes/ReplayPlayer.h"
#include "server/GamesServer.h"
#include "server/Tokens.h"

namespace topple::app {
namespace {
// Exit codes of the two client commands. The first says that the request itself failed; the second
// also covers replies that a later try may change, such as a play still queued.
constexpr int refused = 1;
constexpr int unreachable = 2;

// The name a new player registers with on a server: the local profile's.
std::string playerName() {
    // The first variable that is set and not empty wins: with TOPPLE_PLAYER_NAME="" and USER=ann
    // the name is "ann".
    for (const char* var : {"TOPPLE_PLAYER_NAME", "USER", "LOGNAME"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "Player";
}

// Returns 0 so that a successful command can end with it; the failing paths ignore the result and
// return their own code. By default dump() throws on text that is not UTF-8, which a file name in
// an error message can be, so bad bytes are replaced instead.
int printAnswer(const nlohmann::json& body) {
    std::cout << body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    return 0;
}

std::filesystem::path thisProgram() {
    // The running image itself, even if the file was replaced since: the plays are verified by
    // the very build that serves them.
    return "/proc/self/exe";
}
}  // namespace

// The options write straight into this object's fields, so it must stay where it is until parsing
// and execute() are done. The field initialisers in the header are the defaults.
void ServerCommands::add(CLI::App& app) {
    serverCommand =
        app.add_subcommand("server", "Run the games server: players, verified plays, leaderboards");
    serverCommand->add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port)")
        ->capture_default_str();
    // No default is captured for the help here: the field stays empty, and server() works out the
    // path once --data-dir is known.
    serverCommand->add_option("--db", db,
                              "Database: a SQLite file, or postgresql://… (default: games-server.sqlite3 in "
                              "the data folder)");
    serverCommand->add_option("--data-dir", serverDataDir, "Folder of the default database");
    // The range is checked on a value that was typed. Without the option the field keeps its 0,
    // which cannot be typed and stands for one thread per core.
    serverCommand->add_option("--verifiers", verifiers, "Threads verifying plays (default: one per core)")
        ->check(CLI::Range(1, 256));
    serverCommand
        ->add_option("--verdict-wait", verdictWait,
                     "Seconds a submission waits for its verdict before answering")
        ->check(CLI::Range(0, 600))
        ->capture_default_str();

    serverCommand
        ->add_option(
            "--lease", lease,
            "Seconds a verifier may hold a play before another takes it again (its process may have died)")
        ->check(CLI::Range(5, 86400))
        ->capture_default_str();

    serverCommand
        ->add_option("--registrations-per-minute", registrationsPerMinute,
                     "New players one client address may register a minute (0: no limit)")
        ->check(CLI::Range(0, 1000000))
        ->capture_default_str();
    serverCommand->add_option("--trusted-proxy", trustedProxy,
                              "Address of the reverse proxy in front: its X-Real-IP names the client");

    verifyCommand = app.add_subcommand("verify-play", "Re-simulate one play and print what it earned (JSON)");
    verifyCommand->group("");  // the server's own child, not a command for people
    verifyCommand->add_option("file", verifyFile, "A replay file")->required();

    submitCommand =
        app.add_subcommand("submit", "Submit one replay to a games server and print its answer (JSON)");
    submitCommand
        ->add_option("replay", submitFile, "A replay file (the data folder's replays/ keeps the newest)")
        ->required();
    leaderboardCommand =
        app.add_subcommand("leaderboard", "Print a games server's leaderboard of total stars");
    leaderboardCommand->add_flag("--json", leaderboardJson, "As the server's JSON");
    // Both client commands fill the same two fields. Their --data-dir is not the server's, which
    // has a field of its own.
    for (CLI::App* command : {submitCommand, leaderboardCommand}) {
        command->add_option("--games-server", gamesServer, "The games server, http://HOST:PORT")->required();
        command->add_option("--data-dir", clientDataDir,
                            "Folder of the save game that holds the player's token");
    }
}

// The command pointers are null until add() has run, hence the test before each parsed(). When no
// command matches, `code` is left as it was.
bool ServerCommands::execute(int& code) {
    if (serverCommand && serverCommand->parsed()) {
        code = server();
        return true;
    }
    if (verifyCommand && verifyCommand->parsed()) {
        code = verifyPlay();
        return true;
    }
    if (submitCommand && submitCommand->parsed()) {
        code = submit();
        return true;
    }
    if (leaderboardCommand && leaderboardCommand->parsed()) {
        code = leaderboard();
        return true;
    }
    return false;
}

int ServerCommands::server() {
    server::ServerConfig config;
    config.listen = listen;
    // --data-dir counts only when --db is empty; with both given, the database text is passed on
    // as typed and the folder is not looked up.
    config.db =
        db.empty() ? (platform::DataDirectory::get(serverDataDir) / "games-server.sqlite3").string() : db;
    config.verifiers = verifiers;
    // The option is in seconds and the server takes milliseconds: the default 60 becomes 60000,
    // and the largest accepted value, 600, becomes 600000.
    config.verdictWaitMs = verdictWait * 1000;
    config.leaseSeconds = lease;
    config.registrationsPerMinute = registrationsPerMinute;
    config.trustedProxy = trustedProxy;
    config.program = thisProgram();
    return server::GamesServer::run(config);
}

// Prints one JSON object and returns 0 for a rejected play as well as a verified one, so the
// caller must read "verified" and not the exit code.
int ServerCommands::verifyPlay() {
    platform::Log::setEcho(false);
    // Starts as a rejection, so an early exit just adds its "error". The lambda holds `out` by
    // reference and prints what it contains at the time of the call.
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
    // The play itself, apart from what followed its win: a copy of the replay that goes on
    // after the win, or stops at it, is the same play and counts once.
    platform::Replay identity = *replay;
    // The move leaves *replay without its contents, so the copy above must be taken first. From
    // here on the code uses `identity` and `player`.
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
    long wonAt = -1;
    while (player.playFrame()) {
        // A null report means there is no level to describe in this frame; skipping it keeps the
        // last real one in `level`.
        nlohmann::json now = levelReport();
        if (now.is_null()) continue;
        // Set once, from the first report that has a stage. If a play of stage 7 is won and later
        // reports say 8, this stays 7.
        if (stage < 0) stage = now.value("stage", -1);
        // Taken at the first complete report and then kept, because it becomes the length to which
        // the recorded input is cut below.
        if (wonAt < 0 && now.value("complete", false)) wonAt = player.framesPlayed();
        level = std::move(now);
    }
    // This comes before the level is judged: stars from a simulation that drifted away from its
    // recording say nothing about the recorded play.
    if (!player.matches()) {
        out["error"] = "the simulation ends differently from the recording";
        return say();
    }
    // `level` is still null if no frame had a report, and value() throws on anything but an
    // object, so the type is tested first.
    if (!level.is_object() || !level.value("complete", false)) {
        out["error"] = "the play did not win its stage";
        return say();
    }
    // Guards the index below. A stage that was never reported is still -1, which would turn into a
    // huge number when cast to size_t.
    if (!HandleStages::isStage(stage)) {
        out["error"] = "it names no stage of this game";
        return say();
    }
    const StageModel& model = *HandleStages::listStages()[static_cast<std::size_t>(stage)];
    // With the win at 900, a replay of 1200 frames and one that stops at 900 both end up with the
    // same 900 frames. The max keeps a negative number out of the cast.
    identity.input.frames.resize(static_cast<std::size_t>(std::max(0L, wonAt)));
    // The final world and the recording time can differ between copies of one play, so both are
    // blanked before hashing.
    identity.worldHash = 0;
    identity.recordedAt.clear();
    // Replaces the rejection as a whole. The id is a hash of the replay's JSON text, so changing
    // what toJson() writes can give an old play a new id and let it count again. "lastShot" is
    // true when the win took the full allowance: 5 shots of 5, but not 4 of 5.
    out = {{"verified", true},
           {"playId", server::Tokens::hashOf(identity.toJson().dump())},
           {"stage", stage},
           {"stars", level.value("stars", 0)},
           {"pieces", level.value("recorded", 0)},
           {"lastShot", level.value("starcount", 0) == model.bulletNumber},
           {"buildings", model.buildingCount()}};
    return say();
}

}  // namespace topple::app

namespace topple::app {

std::unique_ptr<platform::GamesServerClient> ServerCommands::connectGame(const std::string& url,
                                                                         const std::string& dataDir,
                                                                         std::string& error) {
    auto client = std::make_unique<platform::GamesServerClient>(url, platform::DataDirectory::get(dataDir));
    // A client that fails to open is dropped here, before it becomes the current one. After that
    // setCurrent() holds a plain pointer, while the caller owns the object and must keep it for as
    // long as the game should send plays.
    if (!client->open(error)) return nullptr;
    platform::GamesServerClient::setCurrent(client.get());
    client->startBackground(playerName());
    return client;
}

// Exit code 0 means the server verified the play, 1 that it or its file was refused, 2 that there
// is no final answer yet. Each outcome prints one JSON object.
int ServerCommands::submit() {
    platform::Log::setEcho(false);
    std::ifstream in(submitFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the file stream, which fails when the file could not be opened. An empty file sets the
    // fail bit on `text` instead, so it passes here and is sent as empty text.
    if (!in) {
        printAnswer({{"error", "cannot read " + submitFile}});
        return refused;
    }
    platform::GamesServerClient client(gamesServer, platform::DataDirectory::get(clientDataDir));
    std::string error;
    if (!client.open(error)) {
        printAnswer({{"error", error}});
        return refused;
    }
    platform::ServerAnswer answer;
    // An empty result means there is no token to submit with; `answer` then tells a server that
    // said no from one that did not reply.
    if (client.signIn(playerName(), &answer).empty()) {
        printAnswer({{"error", answer.reached() ? "the games server did not register this player"
                                                : "the games server cannot be reached"},
                     {"server", answer.body}});
        // A reply of 403 gives 1; a 503, or no reply, gives 2.
        return answer.reached() && answer.status < 500 ? refused : unreachable;
    }
    // A long queue answers "queued": the same play asked again answers with its verdict.
    for (int waited = 0;; ++waited) {
        // Asks at most 301 times with a one-second pause between, on top of the time each request
        // takes. If the last answer is still 202, the loop ends and the exit code below is 2.
        answer = client.submit(text.str());
        if (answer.status != 202 || waited >= 300) break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (!answer.reached()) {
        printAnswer({{"error", "the games server cannot be reached"}});
        return unreachable;
    }
    printAnswer(answer.body);
    // A 200 alone is not success: a play that was judged and rejected also arrives that way, and
    // ends with 1 below.
    if (answer.status == 200 && answer.body.value("verified", false)) return 0;
    return answer.status >= 500 || answer.status == 429 || answer.status == 202 ? unreachable : refused;
}

int ServerCommands::leaderboard() {
    platform::Log::setEcho(false);
    platform::GamesServerClient client(gamesServer, platform::DataDirectory::get(clientDataDir));
    std::string error;
    if (!client.open(error)) {
        std::cerr << "topple: " << error << "\n";
        return refused;
    }
    const platform::ServerAnswer answer = client.leaderboard(10);
    // Any status but 200 is reported like a server that did not reply, in the form the caller
    // asked for, so a script using --json still gets JSON.
    if (!answer.reached() || answer.status != 200) {
        if (leaderboardJson)
            printAnswer({{"offline", true}, {"error", "the games server cannot be reached"}});
        else
            std::cout << "offline: the games server at " << gamesServer << " cannot be reached\n";
        return unreachable;
    }
    if (leaderboardJson) return printAnswer(answer.body);
    // value() fills in a missing field, so an incomplete entry prints 0 or an empty name, and a
    // body without "entries" prints no rows.
    for (const auto& e : answer.body.value("entries", nlohmann::json::array()))
        std::cout << e.value("rank", 0) << ". " << e.value("name", "") << "  " << e.value("stars", 0)
                  << " stars\n";
    // `answer` is const, and a const operator[] must not be given a missing key, so contains() has
    // to come first.
    if (answer.body.contains("me") && answer.body["me"].is_object()) {
        const auto& me = answer.body["me"];
        // A rank that is not a number, such as null, prints as "unranked"; 12 prints as "rank 12".
        std::cout << "you: " << me.value("name", "") << ", "
                  << (me["rank"].is_number() ? "rank " + std::to_string(me["rank"].get<long long>())
                                             : "unranked")
                  << ", " << me.value("stars", 0) << " stars\n";
    }
    return 0;
}

}  // namespace topple::app
