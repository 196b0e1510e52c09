// The game's side of the games server: the player's token for a server, kept in games.sqlite3
// (readable by its owner only), and the won plays waiting to be submitted, kept there too
// before anything is sent, so that none is lost to a crash and none counts twice (the server
// knows a play by its content). A background thread sends what waits, backing off while the
// server cannot be reached.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace platform {

// One HTTP exchange: status 0 when the server could not be reached.
struct ServerAnswer {
    int status = 0;
    nlohmann::json body;
    bool reached() const { return status != 0; }
};

class GamesServerClient {
  public:
    // `url` is http://HOST:PORT (or https://…); `dataDir` holds games.sqlite3.
    GamesServerClient(std::string url, std::filesystem::path dataDir);
    ~GamesServerClient();
    GamesServerClient(const GamesServerClient&) = delete;
    GamesServerClient& operator=(const GamesServerClient&) = delete;

    // Opens (or creates) the client's tables; false, with `error`, when the file cannot be used.
    bool open(std::string& error);
    const std::string& url() const { return url_; }

    // The stored token for this server, or one got by registering `name` (another name with a
    // number when the name is taken). Empty when the server cannot be reached or refused.
    std::string signIn(const std::string& name, ServerAnswer* answer = nullptr);
    std::string storedToken();

    // Keeps a replay (its JSON) to submit; true once it is safely in the file.
    bool queue(const std::string& replay);
    // Submits what is due now; the plays the server answered (verified or refused) leave the
    // queue, the rest wait with a longer delay. How many were answered.
    int flush();
    long long waiting();

    // Submits one replay with the stored token, now.
    ServerAnswer submit(const std::string& replay);
    ServerAnswer leaderboard(int top);
    // Any thread: the same, asked on a thread of the client's own so that no frame waits on the
    // network; `done` gets the answer there. A request made while another is still waiting to
    // go replaces it (only the newest is wanted); one still waiting when the client goes is dropped.
    void fetchLeaderboard(int top, std::function<void(ServerAnswer)> done);

    // Sends the queue in the background (signing in as `name` first) until destroyed; the
    // destructor lets it try once more.
    void startBackground(const std::string& name);
    // Wakes the background thread (a play was queued).
    void poke();

    // The client of the running game, when it plays against a server.
    static GamesServerClient* current();
    static void setCurrent(GamesServerClient* client);

  private:
    ServerAnswer request(const std::string& method, const std::string& path, const std::string& body,
                         const std::string& token, int readTimeoutSeconds = 90);
    void readLeaderboards();
    bool exec(const std::string& sql);

    std::string url_;
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::mutex dbMutex_;
    std::thread background_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool poked_ = false;
    std::atomic<bool> stopping_{false};
    // The leaderboard reads: apart from the queue's thread, whose submissions may wait a minute
    // for their verdicts.
    std::thread reader_;
    std::mutex readMutex_;
    std::condition_variable readWake_;
    int readTop_ = 0;
    std::function<void(ServerAnswer)> readDone_;
};

}  // namespace platform
