// `topple server`: the API over HTTP (cpp-httplib), the store and the verifiers, run until the
// process is told to stop (SIGINT or SIGTERM).
#pragma once

#include <filesystem>
#include <string>

namespace topple::server {

struct ServerConfig {
    std::string listen = "127.0.0.1:8035";  // HOST:PORT; port 0 takes a free one
    std::string db;                         // a file (SQLite) or postgresql://…
    int verifiers = 0;                      // 0: one per core
    int httpThreads = 64;                   // a kept-alive connection holds its thread between requests
    int leaseSeconds = 300;  // a play a worker holds this long without a verdict is taken again
    int verifyTimeoutSeconds = 120;
    int verdictWaitMs = 60000;
    int registrationsPerMinute = 10;  // per client address; 0: no limit
    // The reverse proxy in front, if any: requests from it are counted against the address it
    // names in X-Real-IP, not against the proxy itself.
    std::string trustedProxy;
    std::filesystem::path program;  // the topple executable that re-simulates plays
};

class GamesServer {
  public:
    // Serves until stopped; the process exit code (2 for a bad address or database).
    static int run(const ServerConfig& config);
};

}  // namespace topple::server
