// Re-simulates one submitted play with this very build: the program runs itself as a child
// (`topple verify-play FILE`), headless, and the child says what the simulation found. A child
// per play keeps one application per process, as the engine wants, lets the plays of a pool run
// side by side, and keeps a play that brings the simulation down away from the server.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "server/GamesStore.h"

namespace topple::server {

class PlayVerifier {
  public:
    // `program` is the topple executable; `folder` a private folder for the plays being verified.
    PlayVerifier(std::filesystem::path program, std::filesystem::path folder, int timeoutSeconds);
    // The verdict on a replay file's content (refused when the child fails or overruns).
    Verdict verify(const std::string& replay) const;
    // Stops the plays being verified (the server is stopping): their verdicts say `aborted`.
    void abort() const { aborting_ = true; }

  private:
    std::filesystem::path program_;
    std::filesystem::path folder_;
    int timeoutSeconds_;
    mutable std::atomic<bool> aborting_{false};
};

}  // namespace topple::server
