// The program's command line: run options shared by every run, and the tool commands.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/ServerCommands.h"
#include "level/ShownCompletion.h"

namespace topple {
struct RunOptions;
}

namespace topple::app {

class CommandLine {
  public:
    void addRunOptions(CLI::App& app);
    void addCommands(CLI::App& app);
    // Runs what the parsed command line asks for; the process exit code.
    int execute();

  private:
    // Reads the run options given as text; 0, or the exit code after one line naming the option.
    int checkOptions();
    int runGame();
    // One run of the game; `watch` names a replay the player asked to watch as it ended.
    // `watch` names the replay the player asked to watch, and `won` the win it shows.
    int playGame(const RunOptions& options, std::optional<std::filesystem::path>& watch,
                 std::optional<ShownCompletion>& won);
    int catalogue();
    int prefs();
    int bot();
    int replay();
    int stageFiles();
    int botStage();

    // Run options.
    std::string dataDir;
    bool dataDirEmpty = false;  // --data-dir "" was given: refused, never the player's own folder
    std::optional<std::string> seedText;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    bool development = false;
    bool headless = false;
    bool fullscreen = false;
    std::string size = "600x1000";
    CLI::Option* sizeOption = nullptr;
    std::optional<int> fps;
    std::optional<float> uiScale;  // --scale; none: the display's own
    std::string inputFile;
    std::optional<long> frames;
    std::optional<std::string> secondsText;
    std::optional<double> seconds;
    std::string reportFile;
    std::string screenshotFile;
    std::string scene;
    std::optional<std::string> stageText;
    std::optional<int> stage;
    std::string stageFile;
    std::string gamesServer;

    // Commands.
    CLI::App* catalogueCommand = nullptr;
    bool catalogueAsJson = false;
    CLI::App* prefsCommand = nullptr;
    CLI::App* prefsList = nullptr;
    CLI::App* prefsGet = nullptr;
    CLI::App* prefsSet = nullptr;
    bool prefsJson = false;
    std::string prefsKey;
    std::string prefsValue;
    bool prefsInt = false;
    CLI::App* botCommand = nullptr;
    std::string botStages = "0-399";
    int botJobs = 0;
    std::string botPlayer = "skilled";
    bool botJson = false;
    CLI::App* replayCommand = nullptr;
    std::string replayFile;
    ServerCommands serverCommands;
    std::string botStageFile;
    CLI::App* stageCommand = nullptr;
    CLI::App* stageNewCommand = nullptr;
    CLI::App* stageCheckCommand = nullptr;
    std::string stageBuildings;
    std::optional<int> stageShots;
    int stageBackground = 0;
    std::string stageTitle = "My stage";
    std::string stageAuthor;
    std::string stageOut;
    std::string stageCheckFile;
    bool stageJson = false;
    bool stageWrite = false;
};

}  // namespace topple::app
