// The topple program: the game in a window, headless runs for tests and tools, and the
// catalogue and save-game commands, on one command line.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/Commands.h"
#include "app/Version.h"

int main(int argc, char** argv) {
    topple::app::CommandLine cli;
    CLI::App parser{"Topple: knock the buildings down with as few shots as you can."};
    parser.set_help_all_flag("--help-all", "Show the help of every command");
    parser.set_version_flag("--version", topple::app::versionText,
                            "Print the version, the build id replays carry and the asset folder, and exit");
    cli.addRunOptions(parser);
    cli.addCommands(parser);
    try {
        parser.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return parser.exit(e);  // the help, or the version
        // One line, as every other refusal of the program: what is wrong with which argument.
        std::cerr << "topple: " << e.what() << "\n";
        return 2;
    }
    return cli.execute();
}
