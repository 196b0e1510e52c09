// The games server's statements, one set for both engines; see GamesStore.h.
#include "server/GamesStore.h"

#include <algorithm>

#include "server/PostgresConnection.h"
#include "server/SqliteConnection.h"

namespace topple::server {
namespace {

struct Migration {
    int version;
    std::vector<const char*> statements;
};

// Append only: a database that has applied a migration never sees it again.
const std::vector<Migration>& migrations() {
    static const std::vector<Migration> list = {
        {1,
         {"CREATE TABLE players ("
          " id TEXT PRIMARY KEY,"
          " name TEXT NOT NULL,"
          " name_key TEXT NOT NULL UNIQUE,"
          " token_hash TEXT NOT NULL UNIQUE,"
          " created_at BIGINT NOT NULL,"
          " total_stars BIGINT NOT NULL DEFAULT 0,"
          " reached_at BIGINT NOT NULL,"
          " last_shot_wins BIGINT NOT NULL DEFAULT 0,"
          " buildings BIGINT NOT NULL DEFAULT 0,"
          " three_star_stages BIGINT NOT NULL DEFAULT 0,"
          " verified_plays BIGINT NOT NULL DEFAULT 0)",
          "CREATE INDEX players_rank ON players (total_stars DESC, reached_at, id)",
          "CREATE TABLE plays ("
          " digest TEXT PRIMARY KEY,"
          " player_id TEXT NOT NULL REFERENCES players (id),"
          " replay TEXT NOT NULL,"
          " state TEXT NOT NULL,"
          " submitted_at BIGINT NOT NULL,"
          " claimed_at BIGINT,"
          " claimed_by TEXT,"
          " finished_at BIGINT,"
          " stage BIGINT,"
          " stars BIGINT,"
          " pieces BIGINT,"
          " best BIGINT,"
          " error TEXT)",
          "CREATE INDEX plays_queue ON plays (state, submitted_at)",
          "CREATE TABLE best_stars ("
          " player_id TEXT NOT NULL REFERENCES players (id),"
          " stage BIGINT NOT NULL,"
          " stars BIGINT NOT NULL,"
          " PRIMARY KEY (player_id, stage))"}},
        {2,
         {"ALTER TABLE plays ADD COLUMN play_id TEXT",
          "CREATE UNIQUE INDEX plays_play_id ON plays (play_id)"}},
        // The board's pages read the name too: with it in the index they never visit the table.
        {3,
         {"CREATE INDEX players_board ON players (total_stars DESC, reached_at, id, name)",
          "DROP INDEX players_rank"}},
    };
    return list;
}

long long number(const std::optional<std::string>& v) {
    if (!v) return 0;
    try {
        return std::stoll(*v);
    } catch (...) {
        return 0;
    }
}

std::string textOf(const std::optional<std::string>& v) {
    return v.value_or("");
}

StoreStatus statusOf(const SqlConnection& c) {
    return c.fault() == SqlFault::conflict ? StoreStatus::conflict : StoreStatus::unavailable;
}

const char* playerColumns =
    "id, name, token_hash, total_stars, reached_at, last_shot_wins, buildings, three_star_stages, "
    "verified_plays";

PlayerRecord playerOf(const SqlRow& r) {
    PlayerRecord p;
    p.id = textOf(r[0]);
    p.name = textOf(r[1]);
    p.tokenHash = textOf(r[2]);
    p.stars = number(r[3]);
    p.reachedAt = number(r[4]);
    p.lastShotWins = number(r[5]);
    p.buildings = number(r[6]);
    p.threeStarStages = number(r[7]);
    p.verifiedPlays = number(r[8]);
    return p;
}

const char* playColumns = "digest, player_id, state, error, stage, stars, pieces, best";

PlayRecord playOf(const SqlRow& r) {
    PlayRecord p;
    p.digest = textOf(r[0]);
    p.playerId = textOf(r[1]);
    p.state = textOf(r[2]);
    p.error = textOf(r[3]);
    p.stage = r[4] ? number(r[4]) : -1;
    p.stars = number(r[5]);
    p.pieces = number(r[6]);
    p.best = number(r[7]);
    return p;
}

// Rolls back a transaction that was not committed, whatever path left it.
class Transaction {
  public:
    explicit Transaction(SqlConnection& c) : c_(c), open_(c.begin()) {}
    ~Transaction() {
        if (open_) c_.rollback();
    }
    bool opened() const { return open_; }
    bool commit() {
        open_ = false;
        if (c_.commit()) return true;
        c_.rollback();
        return false;
    }

  private:
    SqlConnection& c_;
    bool open_;
};
}  // namespace

std::unique_ptr<GamesStore> GamesStore::open(const std::string& url, int connections, std::string& error) {
    std::unique_ptr<GamesStore> store;
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        store = std::make_unique<GamesStore>(
            [url](std::string& e) -> std::unique_ptr<SqlConnection> {
                return PostgresConnection::open(url, e);
            },
            connections);
        store->postgres_ = true;
    } else {
        store = std::make_unique<GamesStore>(
            [url](std::string& e) -> std::unique_ptr<SqlConnection> {
                return SqliteConnection::open(url, e);
            },
            connections);
    }
    if (!store->migrate(error)) return nullptr;
    return store;
}

GamesStore::GamesStore(ConnectionPool::Opener opener, int connections)
    : pool_(std::move(opener), connections) {}

std::string GamesStore::sql(const std::string& text) const {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '?' && postgres_)
            out += '$';
        else if (text.compare(i, 12, "{FOR UPDATE}") == 0) {
            if (postgres_) out += "FOR UPDATE";
            i += 11;
        } else if (text.compare(i, 24, "{FOR UPDATE SKIP LOCKED}") == 0) {
            if (postgres_) out += "FOR UPDATE SKIP LOCKED";
            i += 23;
        } else
            out += text[i];
    }
    return out;
}

StoreStatus GamesStore::run(const std::string& text, const std::vector<SqlValue>& params,
                            std::vector<SqlRow>* rows) {
    std::string error;
    auto c = pool_.acquire(error);
    if (!c) return StoreStatus::unavailable;
    return c->exec(sql(text), params, rows) ? StoreStatus::ok : statusOf(*c);
}

bool GamesStore::migrate(std::string& error) {
    auto c = pool_.acquire(error);
    if (!c) return false;
    if (!c->exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied_at BIGINT)",
            {})) {
        error = "cannot create the migrations table: " + c->error();
        return false;
    }
    for (const Migration& m : migrations()) {
        Transaction t(*c);
        if (!t.opened()) {
            error = "cannot start a migration: " + c->error();
            return false;
        }
        // Several servers starting on one new database apply each migration once.
        if (postgres_ && !c->exec("LOCK TABLE schema_migrations IN EXCLUSIVE MODE", {})) {
            error = c->error();
            return false;
        }
        std::vector<SqlRow> rows;
        if (!c->exec(sql("SELECT version FROM schema_migrations WHERE version = ?1"), {(long long)m.version},
                     &rows)) {
            error = c->error();
            return false;
        }
        if (!rows.empty()) continue;
        for (const char* statement : m.statements)
            if (!c->exec(statement, {})) {
                error = "migration " + std::to_string(m.version) + ": " + c->error();
                return false;
            }
        if (!c->exec(sql("INSERT INTO schema_migrations (version, applied_at) VALUES (?1, 0)"),
                     {(long long)m.version}) ||
            !t.commit()) {
            error = "migration " + std::to_string(m.version) + ": " + c->error();
            return false;
        }
    }
    return true;
}

StoreStatus GamesStore::addPlayer(const PlayerRecord& p, const std::string& nameKey, long long now) {
    return run(
        "INSERT INTO players (id, name, name_key, token_hash, created_at, reached_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        {p.id, p.name, nameKey, p.tokenHash, now, now});
}

StoreStatus GamesStore::playerByToken(const std::string& tokenHash, PlayerRecord& out) {
    std::vector<SqlRow> rows;
    if (run(std::string("SELECT ") + playerColumns + " FROM players WHERE token_hash = ?1", {tokenHash},
            &rows) != StoreStatus::ok)
        return StoreStatus::unavailable;
    if (rows.empty()) return StoreStatus::missing;
    out = playerOf(rows[0]);
    return StoreStatus::ok;
}

StoreStatus GamesStore::playerById(const std::string& id, PlayerRecord& out) {
    std::vector<SqlRow> rows;
    if (run(std::string("SELECT ") + playerColumns + " FROM players WHERE id = ?1", {id}, &rows) !=
        StoreStatus::ok)
        return StoreStatus::unavailable;
    if (rows.empty()) return StoreStatus::missing;
    out = playerOf(rows[0]);
    return StoreStatus::ok;
}

StoreStatus GamesStore::addPlay(const std::string& digest, const std::string& playerId,
                                const std::string& replay, long long now,
                                std::optional<PlayRecord>& existing) {
    existing.reset();
    std::string error;
    auto c = pool_.acquire(error);
    if (!c) return StoreStatus::unavailable;
    const std::string find = sql(std::string("SELECT ") + playColumns + " FROM plays WHERE digest = ?1");
    std::vector<SqlRow> rows;
    if (!c->exec(find, {digest}, &rows)) return StoreStatus::unavailable;
    if (rows.empty()) {
        if (c->exec(sql("INSERT INTO plays (digest, player_id, replay, state, submitted_at)"
                        " VALUES (?1, ?2, ?3, 'queued', ?4)"),
                    {digest, playerId, replay, now}))
            return StoreStatus::ok;
        if (c->fault() != SqlFault::conflict) return StoreStatus::unavailable;
        // Another request queued the same play a moment ago.
        if (!c->exec(find, {digest}, &rows) || rows.empty()) return StoreStatus::unavailable;
    }
    existing = playOf(rows[0]);
    return StoreStatus::ok;
}

StoreStatus GamesStore::play(const std::string& digest, PlayRecord& out) {
    std::vector<SqlRow> rows;
    if (run(std::string("SELECT ") + playColumns + " FROM plays WHERE digest = ?1", {digest}, &rows) !=
        StoreStatus::ok)
        return StoreStatus::unavailable;
    if (rows.empty()) return StoreStatus::missing;
    out = playOf(rows[0]);
    return StoreStatus::ok;
}

StoreStatus GamesStore::claim(const std::string& worker, long long now, long long staleBefore,
                              std::optional<PlayJob>& job) {
    job.reset();
    std::string error;
    auto c = pool_.acquire(error);
    if (!c) return StoreStatus::unavailable;
    Transaction t(*c);
    if (!t.opened()) return StoreStatus::unavailable;
    std::vector<SqlRow> rows;
    // Workers on other machines skip the rows one of them holds instead of waiting for it.
    if (!c->exec(sql("SELECT digest, replay FROM plays"
                     " WHERE state = 'queued' OR (state = 'running' AND claimed_at < ?1)"
                     " ORDER BY submitted_at, digest LIMIT 1 {FOR UPDATE SKIP LOCKED}"),
                 {staleBefore}, &rows))
        return StoreStatus::unavailable;
    if (rows.empty()) return StoreStatus::ok;
    PlayJob taken{textOf(rows[0][0]), textOf(rows[0][1])};
    if (!c->exec(
            sql("UPDATE plays SET state = 'running', claimed_at = ?1, claimed_by = ?2 WHERE digest = ?3"),
            {now, worker, taken.digest}) ||
        !t.commit())
        return StoreStatus::unavailable;
    job = std::move(taken);
    return StoreStatus::ok;
}

StoreStatus GamesStore::finish(const std::string& digest, const std::string& worker, const Verdict& v,
                               long long now) {
    std::string error;
    auto c = pool_.acquire(error);
    if (!c) return StoreStatus::unavailable;
    Transaction t(*c);
    if (!t.opened()) return StoreStatus::unavailable;
    std::vector<SqlRow> rows;
    if (!c->exec(sql("SELECT player_id, state, claimed_by FROM plays WHERE digest = ?1 {FOR UPDATE}"),
                 {digest}, &rows))
        return StoreStatus::unavailable;
    if (rows.empty()) return StoreStatus::missing;
    if (textOf(rows[0][1]) != "running" || textOf(rows[0][2]) != worker) return StoreStatus::conflict;
    const std::string player = textOf(rows[0][0]);
    std::string refusal = v.verified ? "" : v.error;
    if (v.verified) {
        rows.clear();
        if (!c->exec(sql("SELECT digest FROM plays WHERE play_id = ?1"), {v.playId}, &rows))
            return StoreStatus::unavailable;
        if (!rows.empty()) refusal = "this play was already counted (another copy of its replay)";
    }
    if (!refusal.empty()) {
        if (!c->exec(
                sql("UPDATE plays SET state = 'refused', error = ?1, finished_at = ?2 WHERE digest = ?3"),
                {refusal, now, digest}) ||
            !t.commit())
            return StoreStatus::unavailable;
        return StoreStatus::ok;
    }
    // The player's row is held first, so that two plays of one player finishing at once add up.
    rows.clear();
    if (!c->exec(sql("SELECT total_stars, reached_at FROM players WHERE id = ?1 {FOR UPDATE}"), {player},
                 &rows) ||
        rows.empty())
        return StoreStatus::unavailable;
    const long long reachedBefore = number(rows[0][1]);
    rows.clear();
    if (!c->exec(sql("SELECT stars FROM best_stars WHERE player_id = ?1 AND stage = ?2"),
                 {player, (long long)v.stage}, &rows))
        return StoreStatus::unavailable;
    const long long before = rows.empty() ? -1 : number(rows[0][0]);
    const long long best = std::max<long long>(before, v.stars);
    const long long gained = best - std::max<long long>(before, 0);
    if (v.stars > before &&
        !c->exec(sql("INSERT INTO best_stars (player_id, stage, stars) VALUES (?1, ?2, ?3)"
                     " ON CONFLICT (player_id, stage) DO UPDATE SET stars = excluded.stars"),
                 {player, (long long)v.stage, (long long)v.stars}))
        return StoreStatus::unavailable;
    const bool newThreeStar = v.stars == 3 && before < 3;
    if (!c->exec(sql("UPDATE players SET total_stars = total_stars + ?1, reached_at = ?2,"
                     " last_shot_wins = last_shot_wins + ?3, buildings = buildings + ?4,"
                     " three_star_stages = three_star_stages + ?5, verified_plays = verified_plays + 1"
                     " WHERE id = ?6"),
                 {gained, gained > 0 ? now : reachedBefore, (long long)(v.lastShot ? 1 : 0),
                  (long long)v.buildings, (long long)(newThreeStar ? 1 : 0), player}) ||
        !c->exec(
            sql("UPDATE plays SET state = 'verified', stage = ?1, stars = ?2, pieces = ?3, best = ?4,"
                " finished_at = ?5, play_id = ?6 WHERE digest = ?7"),
            {(long long)v.stage, (long long)v.stars, (long long)v.pieces, best, now, v.playId, digest}) ||
        !t.commit())
        return StoreStatus::unavailable;
    return StoreStatus::ok;
}

StoreStatus GamesStore::requeueRunning() {
    return run("UPDATE plays SET state = 'queued', claimed_by = NULL WHERE state = 'running'", {}) ==
                   StoreStatus::ok
               ? StoreStatus::ok
               : StoreStatus::unavailable;
}

StoreStatus GamesStore::top(long long offset, long long count, std::vector<RankEntry>& out) {
    out.clear();
    std::vector<SqlRow> rows;
    if (run("SELECT id, name, total_stars, reached_at FROM players WHERE total_stars > 0"
            " ORDER BY total_stars DESC, reached_at, id LIMIT ?1 OFFSET ?2",
            {count, offset}, &rows) != StoreStatus::ok)
        return StoreStatus::unavailable;
    long long rank = offset;
    for (const SqlRow& r : rows)
        out.push_back({++rank, textOf(r[0]), textOf(r[1]), number(r[2]), number(r[3])});
    return StoreStatus::ok;
}

StoreStatus GamesStore::rankOf(const PlayerRecord& p, long long& rank) {
    std::vector<SqlRow> rows;
    // Three ranges of the board's index, each counted from its start: one condition with ORs
    // would walk every player with as many stars, those ranked below too.
    if (run("SELECT (SELECT COUNT(*) FROM players WHERE total_stars > ?1)"
            " + (SELECT COUNT(*) FROM players WHERE total_stars = ?1 AND reached_at < ?2)"
            " + (SELECT COUNT(*) FROM players WHERE total_stars = ?1 AND reached_at = ?2 AND id < ?3)",
            {p.stars, p.reachedAt, p.id}, &rows) != StoreStatus::ok ||
        rows.empty())
        return StoreStatus::unavailable;
    rank = number(rows[0][0]) + 1;
    return StoreStatus::ok;
}

StoreStatus GamesStore::waiting(long long& count) {
    std::vector<SqlRow> rows;
    if (run("SELECT COUNT(*) FROM plays WHERE state = 'queued' OR state = 'running'", {}, &rows) !=
            StoreStatus::ok ||
        rows.empty())
        return StoreStatus::unavailable;
    count = number(rows[0][0]);
    return StoreStatus::ok;
}

StoreStatus GamesStore::ping() {
    return run("SELECT 1", {}) == StoreStatus::ok ? StoreStatus::ok : StoreStatus::unavailable;
}

}  // namespace topple::server
