// The games server's data: players, submitted plays and their verification queue, best stars
// per stage and the counters behind the achievements. The same schema and the same statements
// on SQLite and PostgreSQL; migrations numbered and applied at start.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/ConnectionPool.h"

namespace topple::server {

enum class StoreStatus { ok, conflict, missing, unavailable };

struct PlayerRecord {
    std::string id;
    std::string name;
    std::string tokenHash;
    long long stars = 0;
    long long reachedAt = 0;  // milliseconds since 1970 when the total was reached
    long long lastShotWins = 0;
    long long buildings = 0;
    long long threeStarStages = 0;
    long long verifiedPlays = 0;
};

struct PlayRecord {
    std::string digest;
    std::string playerId;
    std::string state;  // "queued", "running", "verified", "refused"
    std::string error;
    long long stage = -1;
    long long stars = 0;
    long long pieces = 0;
    long long best = 0;
};

struct PlayJob {
    std::string digest;
    std::string replay;
};

// What the simulation found in a play.
struct Verdict {
    bool verified = false;
    std::string error;  // why not, when not verified
    int stage = 0;
    int stars = 0;
    int pieces = 0;
    bool lastShot = false;  // won with the stage's last shot
    int buildings = 0;      // buildings the stage stands up
    bool aborted = false;   // not verified to the end: the play stays queued
    std::string playId;     // the play up to its win: copies that differ after it are one play
};

struct RankEntry {
    long long rank = 0;
    std::string id;
    std::string name;
    long long stars = 0;
    long long reachedAt = 0;
};

class GamesStore {
  public:
    // `url` is a file name (SQLite) or postgresql://… ; nothing, with `error`, when it cannot be
    // opened or brought to the current schema.
    static std::unique_ptr<GamesStore> open(const std::string& url, int connections, std::string& error);
    explicit GamesStore(ConnectionPool::Opener opener, int connections);

    // Applies the migrations this build knows that the database lacks.
    bool migrate(std::string& error);
    bool postgres() const { return postgres_; }

    StoreStatus addPlayer(const PlayerRecord& player, const std::string& nameKey, long long now);
    StoreStatus playerByToken(const std::string& tokenHash, PlayerRecord& out);
    StoreStatus playerById(const std::string& id, PlayerRecord& out);
    // Queues a play unless its digest is known; `existing` then holds the known play.
    StoreStatus addPlay(const std::string& digest, const std::string& playerId, const std::string& replay,
                        long long now, std::optional<PlayRecord>& existing);
    StoreStatus play(const std::string& digest, PlayRecord& out);
    // Takes the oldest waiting play (or one whose worker went silent before `staleBefore`).
    StoreStatus claim(const std::string& worker, long long now, long long staleBefore,
                      std::optional<PlayJob>& job);
    // Records a verdict and, for a verified play, the player's new bests and counters, once:
    // a play that is no longer this worker's is left alone.
    StoreStatus finish(const std::string& digest, const std::string& worker, const Verdict& verdict,
                       long long now);
    // Plays a previous run of a single-process server left half verified go back to the queue.
    StoreStatus requeueRunning();
    StoreStatus top(long long offset, long long count, std::vector<RankEntry>& out);
    StoreStatus rankOf(const PlayerRecord& player, long long& rank);
    StoreStatus waiting(long long& count);
    StoreStatus ping();

  private:
    std::string sql(const std::string& text) const;
    // Runs one statement (written with ?N, see sql()) on a connection of its own; ok, or
    // what kept it from running. `rows`, when given, gets what it returned.
    StoreStatus run(const std::string& text, const std::vector<SqlValue>& params,
                    std::vector<SqlRow>* rows = nullptr);

    ConnectionPool pool_;
    bool postgres_ = false;
};

}  // namespace topple::server
