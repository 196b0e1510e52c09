// The games server's commands: `topple server`, and `topple verify-play FILE`, the child the
// server runs to re-simulate one submitted play.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace topple::app {

class ServerCommands {
  public:
    void add(CLI::App& app);
    // True when one of these commands was parsed; `code` is then its exit code.
    bool execute(int& code);

  private:
    int server();
    int verifyPlay();

    CLI::App* serverCommand = nullptr;
    std::string listen = "127.0.0.1:8035";
    std::string db;
    std::string serverDataDir;
    int verifiers = 0;
    int verdictWait = 60;
    CLI::App* verifyCommand = nullptr;
    std::string verifyFile;
};

}  // namespace topple::app
