// What each command does. Bad arguments end in one clear message and exit code 2.
#include "app/Commands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <thread>

#include <unistd.h>

#include "app/BotCommand.h"
#include "app/ReplayCommand.h"
#include "app/StageCommand.h"
#include "bot/StageBot.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/HandleStages.h"
#include "platform/core/AssetFolder.h"
#include "platform/core/Hash.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/TemporaryFolder.h"
#include "platform/render/Renderer.h"
#include "platform/services/GamesServerClient.h"
#include "platform/storage/DataDirectory.h"
#include "platform/storage/ProgressStore.h"
#include "platform/window/WindowControl.h"
#include "platform/window/WindowRunner.h"
#include "progress/Constantes.h"
#include "progress/GameSettings.h"
#include "scenes/GameRuntime.h"
#include "scenes/ReplayRecorder.h"

namespace topple::app {
namespace {
constexpr int usageError = 2;
constexpr double maxRunSeconds = 1e6;  // eleven days

bool parseSize(const std::string& text, int& w, int& h) {
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &w, &h, &consumed) != 2 ||
        consumed != static_cast<int>(text.size()))
        return false;
    return w >= 64 && h >= 64 && w <= 8192 && h <= 8192;
}

int fail(const std::string& message) {
    std::cerr << "topple: " << message << "\n";
    return usageError;
}

// Without its assets the game has nothing to play: one line naming where it looked, before any run.
bool assetsFound() {
    if (const auto passedOver = platform::AssetFolder::ignoredVariableMessage(); !passedOver.empty())
        std::cerr << "topple: " << passedOver << "\n";
    if (platform::AssetFolder::find()) return true;
    std::cerr << "topple: " << platform::AssetFolder::notFoundMessage() << "\n";
    return false;
}

// The game's own keys for the window a run ends with, which the next run opens at; full screen is
// the player's setting (SETTING_FULLSCREEN), which the older key stood for before it.
constexpr const char* windowWidthKey = "window.width";
constexpr const char* windowHeightKey = "window.height";
constexpr const char* oldFullscreenKey = "window.fullscreen";

struct WindowState {
    int width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// What the last window run left, where it is usable; else the portrait default.
WindowState rememberedWindow(const RunOptions& options) {
    const auto& store = platform::ProgressStore::current();
    const bool fullscreen = store.hasKey(GameSettings::FULLSCREEN)
                                ? GameSettings::inForce().fullscreen
                                : store.getString(oldFullscreenKey, "false") == "true";
    WindowState s{store.getInt(windowWidthKey, options.width), store.getInt(windowHeightKey, options.height),
                  fullscreen};
    if (s.width < 64 || s.height < 64 || s.width > 8192 || s.height > 8192)
        s.width = options.width, s.height = options.height;
    return s;
}

WindowState windowNow(const platform::WindowRunner& window) {
    return {window.windowedWidth(), window.windowedHeight(), window.fullscreen()};
}

void rememberWindow(const WindowState& s) {
    auto& store = platform::ProgressStore::current();
    if (s.width > 0 && s.height > 0) {
        store.setInt(windowWidthKey, s.width);
        store.setInt(windowHeightKey, s.height);
    }
    GameSettings::change(GameSettings::FULLSCREEN, s.fullscreen ? 1 : 0);
}

// Plain decimal digits only: no sign, no 0x, no exponent, nothing a reader would take as another number.
template <class Int>
std::optional<Int> decimal(const std::string& text, Int most) {
    if (text.empty() || text.size() > 20 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    Int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > most) return std::nullopt;
    return value;
}

// A text to show in a refusal: long or odd values are cut, never echoed whole.
std::string shown(const std::string& text) {
    return "'" + (text.size() > 24 ? text.substr(0, 24) + "...'" : text + "'");
}
}  // namespace

void CommandLine::addRunOptions(CLI::App& app) {
    app.add_option("--data-dir", dataDir, "Folder of the save game and the local services")
        ->each([this](const std::string& v) { dataDirEmpty = v.empty(); });
    app.add_option("--seed", seedText, "Seed of the engine's random source (same seed and input, same run)")
        ->type_name("UINT64");
    app.add_flag("--dev", development, "Development build: test ads, developer overlay");
    app.add_flag("--headless", headless, "Run without a window");
    sizeOption =
        app.add_option("--size", size,
                       "Screen size WxH in pixels (a window: else the last one's, fitted to the display)")
            ->capture_default_str();
    app.add_option(
        "--scale", uiScale,
        "Interface scale: pixels per point of the display (2 on a 2x screen; default: the display's)");
    app.add_flag("--fullscreen", fullscreen, "Open the window full screen (F11 switches back)");
    app.add_option("--fps", fps,
                   "Frames a second at most in a window (0: no cap; default: the display's rate)")
        ->check(CLI::Range(0, 1000));
    app.add_option("--input", inputFile, "Scripted input file (JSON lines)")->check(CLI::ExistingFile);
    // Counts are held in 32 bits further on: a larger one is refused, never cut short.
    app.add_option("--frames", frames, "Stop after this many frames")
        ->check(CLI::Range(1L, static_cast<long>(std::numeric_limits<int>::max())));
    app.add_option("--seconds", secondsText, "Stop after this many seconds of real time")->type_name("FLOAT");
    app.add_option("--report", reportFile, "Write the run report (JSON) here");
    app.add_option("--screenshot", screenshotFile, "Write a PNG of the last frame here");
    app.add_option("--scene", scene, "Start in this scene instead of the boot scene");
    app.add_option(
           "--stage", stageText,
           "Play this stage (0 to 399): written as the stage to play, and the run starts in the level scene")
        ->type_name("INT");
    app.add_option("--stage-file", stageFile,
                   "Play the stage of this stage file (see topple stage); the run starts in the level scene");
    app.add_option("--games-server", gamesServer, "Send won plays to this games server (http://HOST:PORT)");
}

void CommandLine::addCommands(CLI::App& app) {
    catalogueCommand = app.add_subcommand("catalogue", "Print the building table and the 400 stages");
    catalogueCommand->add_flag("--json", catalogueAsJson, "As JSON")->required();

    prefsCommand = app.add_subcommand("prefs", "Inspect or repair the save game of --data-dir");
    prefsCommand->require_subcommand(1);
    prefsList = prefsCommand->add_subcommand("list", "List every stored key");
    prefsList->add_flag("--json", prefsJson, "As JSON");
    prefsGet = prefsCommand->add_subcommand("get", "Print the value of one key");
    prefsGet->add_option("key", prefsKey, "Key")->required();
    prefsSet = prefsCommand->add_subcommand("set", "Store a value under a key");
    prefsSet->add_option("key", prefsKey, "Key")->required();
    prefsSet->add_option("value", prefsValue, "Value")->required();
    prefsSet->add_flag("--int", prefsInt, "Store as a 32-bit integer (a key that holds one keeps it so)");

    botCommand = app.add_subcommand("bot", "Play stages headless with the stage bot");
    botCommand->add_option("--stages", botStages, "Stages: indices and ranges, e.g. 3,27,100-120")
        ->capture_default_str();
    botCommand->add_option("--jobs", botJobs, "Processes at once (default: every core)")
        ->check(CLI::Range(1, 1024));
    botCommand->add_flag("--json", botJson, "Print the results as JSON");
    botCommand
        ->add_option("--player", botPlayer,
                     "Who plays: skilled (aims at weak points), aimed (at a building's middle, a person's "
                     "error) or naive (random near-face hits)")
        ->capture_default_str();
    botCommand->add_option("--stage-file", botStageFile, "Play the stage of this stage file instead");

    replayCommand =
        app.add_subcommand("replay", "Play a recorded level play back and check that it ends the same");
    replayCommand
        ->add_option("file", replayFile, "A replay file (the data folder's replays/ keeps the newest)")
        ->required();

    stageCommand = app.add_subcommand("stage", "Make stage files and prove them with the bot");
    stageCommand->require_subcommand(1);
    stageNewCommand =
        stageCommand->add_subcommand("new", "Write a stage with buildings at the level's anchors");
    stageNewCommand->add_option("--buildings", stageBuildings, "Building numbers, first to fourth, e.g. 3,48")
        ->required();
    stageNewCommand->add_option("--shots", stageShots,
                                "Shots allowed (default: what a catalogue stage of these buildings gives)");
    stageNewCommand->add_option("--background", stageBackground, "Background 0 to 3")->capture_default_str();
    stageNewCommand->add_option("--title", stageTitle, "Title")->capture_default_str();
    stageNewCommand->add_option("--author", stageAuthor, "Author");
    stageNewCommand->add_option("--out", stageOut, "The stage file to write")->required();
    stageCheckCommand = stageCommand->add_subcommand(
        "check", "Prove a stage file with the skilled bot; exit 0 winnable, 1 not, 2 refused");
    stageCheckCommand->add_option("file", stageCheckFile, "A stage file")->required();
    stageCheckCommand->add_flag("--json", stageJson, "As JSON");
    stageCheckCommand->add_flag("--write", stageWrite,
                                "Write the proof and the proposed star limits into it");

    // Run options such as --data-dir may follow the command's own words.
    for (CLI::App* command : {catalogueCommand, prefsCommand, prefsList, prefsGet, prefsSet, botCommand,
                              replayCommand, stageCommand, stageNewCommand, stageCheckCommand})
        command->fallthrough();
    serverCommands.add(app);
}

int CommandLine::checkOptions() {
    if (dataDirEmpty) return fail("--data-dir: expected a folder, not an empty name");
    if (seedText) {
        const auto value = decimal<std::uint64_t>(*seedText, std::numeric_limits<std::uint64_t>::max());
        if (!value)
            return fail("--seed: " + shown(*seedText) + " is not a whole number from 0 to " +
                        std::to_string(std::numeric_limits<std::uint64_t>::max()));
        seed = *value;
        seedGiven = true;
    }
    if (stageText) {
        const auto value = decimal<int>(*stageText, HandleStages::stageCount - 1);
        if (!value) return fail("--stage: " + shown(*stageText) + " is not a stage (0 to 399)");
        stage = *value;
    }
    if (secondsText) {
        // strtod reads "inf", "nan" and hex floats too: finiteness and the bounds are asked for by name.
        const char* begin = secondsText->c_str();
        char* end = nullptr;
        const double value = std::strtod(begin, &end);
        if (secondsText->empty() || end != begin + secondsText->size() || !std::isfinite(value) ||
            !(value > 0 && value <= maxRunSeconds))
            return fail("--seconds: " + shown(*secondsText) +
                        " is not a number of seconds above 0 and at most " +
                        std::to_string(static_cast<int>(maxRunSeconds)));
        seconds = value;
    }
    return 0;
}

int CommandLine::execute() {
    if (const int refused = checkOptions()) return refused;
    if (catalogueCommand->parsed()) return catalogue();
    if (prefsCommand->parsed()) return prefs();
    if (!assetsFound()) return 1;
    if (botCommand->parsed()) return bot();
    if (replayCommand->parsed()) return replay();
    if (int code = 0; serverCommands.execute(code)) return code;
    if (stageCommand->parsed()) return stageFiles();
    return runGame();
}

int CommandLine::catalogue() {
    std::cout << platform::JsonText::of(topple::catalogueJson(), 2) << "\n";
    return 0;
}

int CommandLine::prefs() {
    platform::Log::setEcho(false);  // the output is the answer; problems come back as messages
    auto sayErrors = [] {
        for (const auto& line : platform::Log::lines())
            if (line.level == platform::LogLevel::Error) std::cerr << "topple: " << line.text << "\n";
        platform::Log::clear();
    };

    if (prefsList->parsed() || prefsGet->parsed()) {
        // Readers leave the data folder exactly as they found it: no folder, file or journal is made.
        const auto file = platform::DataDirectory::locate(dataDir) / "progress.sqlite3";
        std::string problem;
        auto store = platform::ProgressStore::openForReading(file, problem);
        sayErrors();
        if (!store) {
            std::cerr << "topple: prefs: " << problem << "\n";
            return 1;
        }
        const auto entries = store->entries();
        if (prefsList->parsed()) {
            if (prefsJson) {
                std::cout << platform::JsonText::of(topple::prefsJson(*store), 2) << "\n";
            } else {
                for (const auto& e : entries) {
                    std::cout << e.key << "\t"
                              << (!e.usable ? e.stored
                                  : e.type == platform::ProgressStore::ValueType::Int
                                      ? std::to_string(e.intValue)
                                      : e.stringValue);
                    if (!e.usable)
                        std::cout << "\t(not usable: " << e.problem << "; the game reads it as absent)";
                    else if (e.type == platform::ProgressStore::ValueType::String &&
                             topple::Constantes::readsAsInteger(e.key))
                        std::cout
                            << "\t(text, but the game reads this key as an integer: it reads as absent)";
                    std::cout << "\n";
                }
            }
            return 0;
        }
        const auto it =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == prefsKey; });
        if (it == entries.end()) {
            std::cerr << "topple: prefs: no key '" << prefsKey << "'\n";
            return 1;
        }
        if (!it->usable)
            std::cerr << "topple: prefs: '" << prefsKey << "' holds " << it->stored
                      << ", which is not usable (" << it->problem << "; the game reads it as absent)\n";
        std::cout << (!it->usable                                           ? it->stored
                      : it->type == platform::ProgressStore::ValueType::Int ? std::to_string(it->intValue)
                                                                            : it->stringValue)
                  << "\n";
        return 0;
    }

    // set. The game reads its counters, stages and ratings as integers and SOUND_ON as text; a
    // value of the other kind would be stored for nothing, so it is taken in the form the game
    // reads, or refused.
    const bool gameInt = topple::Constantes::readsAsInteger(prefsKey);
    if (prefsInt && prefsKey == topple::Constantes::SOUND_ON)
        return fail("prefs set: the game reads 'SOUND_ON' as text (\"true\" or \"false\"); leave out --int");
    const auto file = platform::DataDirectory::get(dataDir) / "progress.sqlite3";
    auto store = platform::ProgressStore::open(file);
    // What opening said is worth showing only when the set goes through (a file set aside, say);
    // a set that fails is told in one line of its own.
    std::vector<std::string> openLines;
    for (const auto& line : platform::Log::lines())
        if (line.level == platform::LogLevel::Error) openLines.push_back(line.text);
    platform::Log::clear();
    // A key that already holds a number keeps holding one: the game reads it as a number,
    // and the same key stored as text would read as missing.
    bool existingInt = false;
    for (const auto& e : store->entries())
        if (e.key == prefsKey) existingInt = e.type == platform::ProgressStore::ValueType::Int;
    const bool asInt = prefsInt || existingInt || gameInt;
    if (asInt) {
        int value = 0;
        const auto [end, error] =
            std::from_chars(prefsValue.data(), prefsValue.data() + prefsValue.size(), value);
        if (error != std::errc() || end != prefsValue.data() + prefsValue.size())
            return fail(
                "prefs set: " +
                std::string(gameInt ? "the game reads '" + prefsKey + "' as" : "'" + prefsKey + "' holds") +
                " a 32-bit integer, and '" + prefsValue + "' is not one");
        store->setInt(prefsKey, value);
    } else {
        store->setString(prefsKey, prefsValue);
    }
    // Another program's lock is waited for a moment, never for long: the answer stays honest.
    const bool stored = store->saveNow(1500);
    if (!stored) {
        const std::string why = store->problem().empty() ? "the file cannot be written" : store->problem();
        store->discardUnsaved();
        store.reset();
        platform::Log::clear();
        std::cerr << "topple: prefs set: '" << prefsKey << "' was not saved (" << file.string() << ": " << why
                  << "); nothing was changed\n";
        return 1;
    }
    store.reset();
    // A moment's trouble that the wait above outlasted is no news once the value is saved.
    platform::Log::clear();
    for (const auto& line : openLines) std::cerr << "topple: " << line << "\n";
    if (gameInt && !prefsInt && !existingInt)
        std::cerr << "topple: prefs set: stored '" << prefsKey
                  << "' as an integer, the form the game reads\n";
    return 0;
}

int CommandLine::stageFiles() {
    if (stageNewCommand->parsed()) {
        StageNewOptions options;
        options.buildings = stageBuildings;
        options.shots = stageShots;
        options.background = stageBackground;
        options.title = stageTitle;
        options.author = stageAuthor;
        options.out = stageOut;
        return stageNew(options);
    }
    return stageCheck(stageCheckFile, stageJson, stageWrite, seedGiven ? seed : 1);
}

int CommandLine::botStage() {
    const auto player = topple::parseBotPlayer(botPlayer);
    if (!player) return fail("bot --player: '" + botPlayer + "' is not skilled, aimed or naive");
    std::string error;
    const auto custom = loadStageFile(botStageFile, error);
    if (!custom) return fail("bot --stage-file: " + error);
    std::optional<BotPlay> played;
    const std::uint64_t botSeed = seedGiven ? seed : 1;
    {
        const platform::TemporaryFolder dir("topple-bot");
        if (!dir) return fail("bot --stage-file: no temporary folder to play it in");
        platform::Log::setEcho(std::getenv("TOPPLE_BOT_LOG") != nullptr);
        played = playCustomStage(*custom, botSeed, dir.path(), *player);
    }
    const BotPlay& play = *played;
    nlohmann::json result = play.result.toJson();
    result.erase("stage");
    result["stageFile"] = botStageFile;
    result["worldHash"] = platform::toHex(play.worldHash);
    const nlohmann::json out = {{"player", botPlayerName(*player)}, {"seed", botSeed}, {"stages", {result}}};
    if (botJson)
        std::cout << platform::JsonText::of(out, 2) << "\n";
    else
        std::cout << botStageFile << ": " << (play.result.won ? "won" : "LOST") << " with "
                  << play.result.shots << " shots, " << play.result.stars << " stars\n";
    return play.result.won ? 0 : 1;
}

int CommandLine::bot() {
    std::string error;
    if (!botStageFile.empty()) return botStage();
    const auto stages = topple::parseStageList(botStages, error);
    if (!stages) return fail("bot --stages: " + error);
    const auto player = topple::parseBotPlayer(botPlayer);
    if (!player) return fail("bot --player: '" + botPlayer + "' is not skilled, aimed or naive");
    const int jobs =
        botJobs > 0 ? botJobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return runBot(*stages, jobs, botJson, seedGiven ? seed : 1, *player);
}

int CommandLine::replay() {
    ReplayRun run;
    run.file = replayFile;
    run.headless = headless;
    run.reportFile = reportFile;
    run.screenshotFile = screenshotFile;
    return playReplay(run);
}

int CommandLine::runGame() {
    RunOptions options;
    if (!parseSize(size, options.width, options.height)) return fail("--size: expected WxH, e.g. 600x1000");
    if (stage && !stageFile.empty()) return fail("--stage and --stage-file: give one of them");
    if (frames && seconds) return fail("--frames and --seconds: give one of them");
    if (fullscreen && headless) return fail("--fullscreen: a headless run has no window to fill");
    if (fps && headless) return fail("--fps: a headless run has no window; its frames are fixed");
    if (uiScale && !(std::isfinite(*uiScale) && *uiScale >= 0.25f && *uiScale <= 8.0f))
        return fail("--scale: expected a number from 0.25 to 8, e.g. 2 for a 2x screen");
    options.dataDir = dataDir;
    options.seed = seedGiven ? seed : std::random_device{}();
    options.development = development;
    options.uiScale = uiScale;
    options.inputFile = inputFile;
    // A stage to play goes straight to the level scene, unless another scene is asked for.
    options.scene = scene.empty() && stage ? "MainScene" : scene;
    options.stage = stage;
    options.sound = !headless;
    if (!stageFile.empty()) {
        std::string error;
        options.customStage = loadStageFile(stageFile, error);
        if (!options.customStage) return fail("--stage-file: " + error);
        if (scene.empty()) options.scene = "MainScene";
    }
    std::string serverError;
    const auto server =
        gamesServer.empty() ? nullptr : ServerCommands::connectGame(gamesServer, dataDir, serverError);
    if (!gamesServer.empty() && !server) return fail(serverError);

    for (;;) {
        std::optional<std::filesystem::path> watch;
        std::optional<ShownCompletion> won;
        const int code = playGame(options, watch, won);
        if (!watch) return code;
        if (headless) {
            // Nobody to watch it: the replay is checked, and the run ends.
            ReplayRun run;
            run.file = *watch;
            run.headless = true;
            playReplay(run);
            return code;
        }
        // The player asked to watch the play just won: it shows, then the game comes back to
        // that win's completion panel (Back), or shows it again.
        WatchEnd end = WatchEnd::Again;
        while (end == WatchEnd::Again) end = watchWin(*watch);
        if (end == WatchEnd::Closed) return code;
        options.scene = "MainScene";
        options.stage.reset();
        options.inputFile.clear();
        options.showCompletion = won;
    }
}

int CommandLine::playGame(const RunOptions& options, std::optional<std::filesystem::path>& watch,
                          std::optional<ShownCompletion>& won) {
    // The GL driver loads while the run is assembled and SDL connects to the display.
    if (!headless) platform::WindowRunner::loadDriverEarly();
    GameRuntime runtime(options);
    if (!runtime.start()) return fail("--scene: no scene named '" + scene + "'");
    platform::Application& app = runtime.app();

    // A window when one can be had; headless runs open a hidden one only for a screenshot.
    const bool wantWindow = !headless || !screenshotFile.empty();
    platform::WindowRunner window;
    bool windowed = false;
    std::optional<WindowState> windowAtStart;  // of a played window, whose size is remembered
    if (wantWindow) {
        platform::WindowConfig config;
        config.width = options.width;
        config.height = options.height;
        config.visible = !headless;
        config.fullscreen = fullscreen;
        // A played window opens as the last one was left, fitted to the display; --size and
        // --fullscreen say otherwise for this run.
        const bool remember = !headless;
        if (remember) {
            const WindowState last = rememberedWindow(options);
            const bool sizeGiven = sizeOption && sizeOption->count() > 0;
            if (!sizeGiven) {
                config.width = last.width, config.height = last.height;
                config.fitDisplay = true;
            }
            config.fullscreen = fullscreen || (!sizeGiven && last.fullscreen);
        }
        // The player's frame cap, unless --fps says otherwise for this run.
        config.fps = fps ? *fps : GameSettings::inForce().fpsCap;
        config.dynamicResolution = !headless;  // a played window holds its frame rate on a slow machine
        config.drawOnlyChanges = !headless;    // a still screen costs its engine frames only
        windowed = window.open(app, config);   // hidden windows draw offscreen without a display
        if (windowed && remember) {
            // The settings screen shows the window as it opened; F11 is stored as the screen's switch is.
            GameSettings::inForce().fullscreen = window.fullscreen();
            platform::WindowControl::current().onFullscreenChanged = [](bool on) {
                GameSettings::change(GameSettings::FULLSCREEN, on ? 1 : 0);
            };
        }
        if (windowed && remember) windowAtStart = windowNow(window);
        // On a 2x screen a point of the interface takes two pixels, unless --scale says otherwise.
        if (windowed && !headless && !uiScale) platform::Screen::setUiScale(window.displayScale());
        if (!windowed && !headless)
            std::cerr << "topple: no display is available; running the headless demo\n";
        if (!windowed && headless)
            std::cerr << "topple: --screenshot: no display to draw on; no picture is written\n";
    }

    if (!windowed) app.addSystem(std::make_unique<platform::NullRenderer>());

    if (windowed) {
        platform::RunLimits limits;
        limits.frames = frames ? static_cast<int>(*frames) : 0;
        limits.seconds = seconds ? *seconds : 0;
        // Headless pictures keep the headless clock, so they show exactly the run the report describes.
        limits.fixedFrameTime = headless;
        limits.drawLastOnly = headless;
        if (headless && !frames && !seconds) limits.frames = 600;
        window.run(app, limits);
        if (windowAtStart && !(windowNow(window) == *windowAtStart)) rememberWindow(windowNow(window));
    } else if (frames) {
        app.runFrames(static_cast<int>(*frames));
    } else if (seconds) {
        app.runRealSeconds(*seconds);
    } else {
        app.runFrames(600);  // the headless demo: ten seconds of play
    }
    // How the run ended, for whoever reads the report: the player (Quit, the window's close) or a limit.
    const char* endedBy = app.quitRequested()                   ? "quit"
                          : windowed && window.closedByPlayer() ? "window closed"
                          : seconds                             ? "seconds"
                                                                : "frames";
    app.addReportSection("run", [&app, endedBy] {
        return nlohmann::json{{"frames", app.timeState().frameCount}, {"endedBy", endedBy}};
    });
    if (windowed && !screenshotFile.empty() && !window.screenshot(screenshotFile))
        return fail("--screenshot: cannot write " + screenshotFile);

    // The play in progress is kept as a replay, and the report names its file.
    if (auto* recorder = ReplayRecorder::current()) {
        recorder->finish();
        watch = recorder->watchRequest();
        won = recorder->watchedWin();
    }
    if (!reportFile.empty()) {
        std::string error;
        if (!platform::JsonText::write(reportFile, runtime.report(), 2, error))
            return fail("--report: cannot write " + reportFile + ": " + error);
    }
    // The run went on without the refused script, but it is not the run that was asked for.
    if (runtime.inputRejected()) {
        std::cerr << "topple: --input: " << inputFile
                  << " was refused (see the error above); the run ignored it\n";
        return 1;
    }
    return 0;
}

}  // namespace topple::app
