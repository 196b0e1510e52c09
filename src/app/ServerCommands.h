// The games server's commands: `topple server`; `topple verify-play FILE`, the child the server
// runs to re-simulate one submitted play; and its client's, `topple submit` and `topple leaderboard`.
#pragma once

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace platform {
class GamesServerClient;
}

namespace topple::app {

class ServerCommands {
  public:
    void add(CLI::App& app);
    // True when one of these commands was parsed; `code` is then its exit code.
    bool execute(int& code);
    // For a game run with --games-server: the client that sends its won plays in the background
    // (the running one until it goes); nothing, with `error`, when its file cannot be used.
    static std::unique_ptr<platform::GamesServerClient> connectGame(const std::string& url,
                                                                    const std::string& dataDir,
                                                                    std::string& error);

  private:
    int server();
    int verifyPlay();
    int submit();
    int leaderboard();

    CLI::App* serverCommand = nullptr;
    std::string listen = "127.0.0.1:8035";
    std::string db;
    std::string serverDataDir;
    int verifiers = 0;
    int verdictWait = 60;
    int lease = 300;
    int registrationsPerMinute = 10;
    std::string trustedProxy;
    CLI::App* verifyCommand = nullptr;
    std::string verifyFile;
    CLI::App* submitCommand = nullptr;
    std::string submitFile;
    CLI::App* leaderboardCommand = nullptr;
    std::string gamesServer;
    std::string clientDataDir;
    bool leaderboardJson = false;
};

}  // namespace topple::app
