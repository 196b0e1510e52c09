// Token, queue of plays and HTTP exchanges with the games server; see GamesServerClient.h.
#include "platform/services/GamesServerClient.h"

#include <fcntl.h>
#include <httplib.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>

#include "platform/core/Hash.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
// Not an owner: the destructor clears it if it still points at that client. Null means the game
// plays without a server, which callers must check.
std::atomic<GamesServerClient*> running{nullptr};

// Wall-clock time, because due times are stored in the file and must still make sense in a later
// run.
long long nowSeconds() {
    return static_cast<long long>(std::time(nullptr));
}

// A statement with its parameters bound as text or numbers, finalised with the object.
class Statement {
  public:
    // A failed prepare leaves s_ null, and step() then reports SQLITE_ERROR, so callers need only
    // check the result of step().
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return s_ != nullptr; }
    Statement& text(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the result of
        // playKey() may be passed.
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& number(int i, long long v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    int step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    std::string column(int i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
    }
    long long integer(int i) { return sqlite3_column_int64(s_, i); }

  private:
    sqlite3_stmt* s_ = nullptr;
};

// Identifies a play by its content. Parsing and dumping drops whitespace and sorts object keys, so
// {"b":1, "a":2} and {"a":2,"b":1} give the same key. Text that is not JSON is hashed as it
// stands.
std::string playKey(const std::string& replay) {
    const auto j = nlohmann::json::parse(replay, nullptr, false);
    const std::string canonical = j.is_discarded() ? replay : j.dump();
    return toHex(fnv1a(canonical.data(), canonical.size()));
}
}  // namespace

GamesServerClient::GamesServerClient(std::string url, std::filesystem::path dataDir)
    : url_(std::move(url)), file_(std::move(dataDir) / "games.sqlite3") {
    while (url_.size() > 1 && url_.back() == '/') url_.pop_back();
}

// stopping_ is set before either mutex is taken, so a thread about to sleep sees it or gets the
// wake-up. Both threads are joined before the database closes, since the background thread's last
// pass still uses it. This can block for as long as a running request takes.
GamesServerClient::~GamesServerClient() {
    stopping_ = true;
    poke();
    {
        std::lock_guard lock(readMutex_);
        readDone_ = nullptr;
    }
    readWake_.notify_all();
    if (reader_.joinable()) reader_.join();
    if (background_.joinable()) background_.join();
    if (current() == this) setCurrent(nullptr);
    sqlite3_close(db_);
}

GamesServerClient* GamesServerClient::current() {
    return running.load();
}

void GamesServerClient::setCurrent(GamesServerClient* client) {
    running.store(client);
}

bool GamesServerClient::open(std::string& error) {
    if (!url_.starts_with("http://") && !url_.starts_with("https://")) {
        error = "--games-server: expected http://HOST:PORT, got " + url_;
        return false;
    }
    // The file holds the player's token: its owner's alone, whoever made it first.
    const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A symbolic link in the file's place ends here too, because O_NOFOLLOW refuses it.
    if (fd < 0) {
        error = "cannot open " + file_.string();
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    // There is no create flag, since the file exists by now with its mode set. SQLite usually
    // hands back a handle even on failure, which is where the message comes from.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        error = file_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot be opened");
        return false;
    }
    // Another connection may hold the file locked; a statement waits up to three seconds for it
    // before failing.
    sqlite3_busy_timeout(db_, 3000);
    // Both tables are also listed in kTables of GamesService.cpp for its shape check, so a change
    // of columns has to be made in both places. An existing table is left as it is.
    if (!exec("CREATE TABLE IF NOT EXISTS games_server_player (server TEXT PRIMARY KEY NOT NULL, player_id "
              "TEXT "
              "NOT NULL, name TEXT NOT NULL, token TEXT NOT NULL)") ||
        !exec(
            "CREATE TABLE IF NOT EXISTS games_server_outbox (server TEXT NOT NULL, play_key TEXT NOT NULL, "
            "replay TEXT NOT NULL, attempts INTEGER NOT NULL, due_at INTEGER NOT NULL, PRIMARY KEY (server, "
            "play_key))")) {
        error = file_.string() + ": " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool GamesServerClient::exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Each call builds its own HTTP client, so the background thread, the reader and a direct caller
// can have exchanges running at once.
ServerAnswer GamesServerClient::request(const std::string& method, const std::string& path,
                                        const std::string& body, const std::string& token,
                                        int readTimeoutSeconds) {
    ServerAnswer answer;
    httplib::Client client(url_);
    client.set_connection_timeout(3, 0);
    client.set_read_timeout(readTimeoutSeconds, 0);
    client.set_write_timeout(30, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    const httplib::Result r = method == "POST" ? client.Post(path.c_str(), headers, body, "application/json")
                                               : client.Get(path.c_str(), headers);
    // No response at all: status stays 0 and the body null, which reached() reports as false.
    if (!r) return answer;
    answer.status = r->status;
    answer.body = nlohmann::json::parse(r->body, nullptr, false);
    // An error page that is not JSON becomes an empty object, so callers can look up fields
    // without checking for a parse failure.
    if (answer.body.is_discarded()) answer.body = nlohmann::json::object();
    return answer;
}

// Takes dbMutex_ itself, and that mutex is not recursive, so no caller may hold it.
std::string GamesServerClient::storedToken() {
    if (!db_) return {};
    std::lock_guard lock(dbMutex_);
    Statement s(db_, "SELECT token FROM games_server_player WHERE server = ?1");
    s.text(1, url_);
    return s.step() == SQLITE_ROW ? s.column(0) : std::string();
}

// A stored token is returned without any exchange, and `out` is then left untouched. Otherwise
// `out` holds the answer to the latest attempt.
std::string GamesServerClient::signIn(const std::string& name, ServerAnswer* out) {
    if (std::string token = storedToken(); !token.empty()) return token;
    std::mt19937 pick(std::random_device{}());
    std::string tried = name.empty() ? "Player" : name.substr(0, 19);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const ServerAnswer a = request("POST", "/v1/players", nlohmann::json{{"name", tried}}.dump(), {});
        if (out) *out = a;
        if (a.status == 201 && a.body.contains("token") && a.body["token"].is_string()) {
            const std::string token = a.body["token"].get<std::string>();
            // Locked only after the exchange, so other threads can use the database while the
            // server is slow.
            std::lock_guard lock(dbMutex_);
            Statement s(
                db_,
                "INSERT OR REPLACE INTO games_server_player (server, player_id, name, token) VALUES (?1, "
                "?2, ?3, ?4)");
            s.text(1, url_).text(2, a.body.value("id", "")).text(3, tried).text(4, token);
            if (s.step() != SQLITE_DONE) {
                Log::error("games server: the player's token could not be kept in " + file_.string());
                // A token that could not be stored counts as a failed sign-in, so a non-empty
                // result means that storedToken() had it too.
                return {};
            }
            return token;
        }
        // Only a refused name is worth another try here. For the rest, an unreachable server
        // included, the caller decides when to ask again.
        if (a.status != 409 && a.status != 400) return {};
        // A taken name (or one the server does not take) gets a number.
        tried = (a.status == 400 ? std::string("Player") : tried.substr(0, 19)) + " " +
                std::to_string(std::uniform_int_distribution<int>(1000, 9999)(pick));
    }
    return {};
}

// The same play queued twice still returns true: the insert is ignored and the first row keeps its
// attempts and due time. A due time of 0 makes a new play due at once.
bool GamesServerClient::queue(const std::string& replay) {
    if (!db_) return false;
    {
        std::lock_guard lock(dbMutex_);
        Statement s(
            db_,
            "INSERT OR IGNORE INTO games_server_outbox (server, play_key, replay, attempts, due_at) VALUES "
            "(?1, ?2, ?3, 0, 0)");
        s.text(1, url_).text(2, playKey(replay)).text(3, replay);
        if (s.step() != SQLITE_DONE) {
            Log::error("games server: the play could not be kept for sending: " +
                       std::string(sqlite3_errmsg(db_)));
            return false;
        }
    }
    poke();
    return true;
}

// Counts plays that are backing off as well as those due, for this server only.
long long GamesServerClient::waiting() {
    if (!db_) return 0;
    std::lock_guard lock(dbMutex_);
    Statement s(db_, "SELECT COUNT(*) FROM games_server_outbox WHERE server = ?1");
    s.text(1, url_);
    return s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

// Goes past the queue: nothing is stored, and a queued copy of the play stays there.
ServerAnswer GamesServerClient::submit(const std::string& replay) {
    return request("POST", "/v1/plays", replay, storedToken());
}

ServerAnswer GamesServerClient::leaderboard(int top) {
    const std::string token = storedToken();
    // A board is worth a few seconds' wait, not the minute a play may wait for its verdict.
    return request("GET",
                   "/v1/leaderboards/stars?top=" + std::to_string(top) + (token.empty() ? "" : "&around=me"),
                   {}, token, 10);
}

// The newest request overwrites one not yet taken. Checking stopping_ and starting the thread
// under the same lock keeps the destructor from missing a reader and two callers from starting
// two.
void GamesServerClient::fetchLeaderboard(int top, std::function<void(ServerAnswer)> done) {
    {
        std::lock_guard lock(readMutex_);
        if (stopping_) return;
        readTop_ = top;
        readDone_ = std::move(done);
        if (!reader_.joinable()) reader_ = std::thread([this] { readLeaderboards(); });
    }
    readWake_.notify_all();
}

void GamesServerClient::readLeaderboards() {
    std::unique_lock lock(readMutex_);
    for (;;) {
        readWake_.wait(lock, [this] { return stopping_ || readDone_ != nullptr; });
        if (stopping_) return;
        auto done = std::move(readDone_);
        // A moved-from std::function has no guaranteed state, and the wait above relies on null
        // meaning that nothing is asked.
        readDone_ = nullptr;
        const int top = readTop_;
        // Unlocked during the exchange and the callback, so fetchLeaderboard() never waits on the
        // network and `done` may call it again.
        lock.unlock();
        ServerAnswer answer = leaderboard(top);
        if (!stopping_) done(std::move(answer));
        lock.lock();
    }
}

int GamesServerClient::flush() {
    if (!db_) return 0;
    const std::string token = storedToken();
    if (token.empty()) return 0;
    struct Due {
        std::string key, replay;
        long long attempts;
    };
    // The batch is copied out so that dbMutex_ is free while plays are being sent.
    std::vector<Due> due;
    {
        std::lock_guard lock(dbMutex_);
        Statement s(
            db_,
            "SELECT play_key, replay, attempts FROM games_server_outbox WHERE server = ?1 AND due_at <= ?2 "
            "ORDER BY due_at, play_key LIMIT 20");
        s.text(1, url_).number(2, nowSeconds());
        while (s.step() == SQLITE_ROW) due.push_back({s.column(0), s.column(1), s.integer(2)});
    }
    int answered = 0;
    for (const Due& d : due) {
        const ServerAnswer a = request("POST", "/v1/plays", d.replay, token);
        // Answered for good: verified, refused, already someone's, or held in the server's own queue.
        const bool done = a.status == 200 || a.status == 202 || a.status == 400 || a.status == 409 ||
                          a.status == 413 || a.status == 422;
        std::lock_guard lock(dbMutex_);
        if (done) {
            // A crash between the answer and this delete sends the play again in the next run.
            Statement s(db_, "DELETE FROM games_server_outbox WHERE server = ?1 AND play_key = ?2");
            s.text(1, url_).text(2, d.key);
            s.step();
            ++answered;
            continue;
        }
        if (a.status == 401) {
            // The server no longer knows the token: the next sign-in registers again.
            Statement s(db_, "DELETE FROM games_server_player WHERE server = ?1");
            s.text(1, url_);
            s.step();
        }
        // The wait doubles with each failure: attempts 0 gives 2 seconds, 1 gives 4, 7 gives 256,
        // and from 8 on the cap of 300 holds.
        const long long delay = std::min<long long>(300, 1LL << std::min<long long>(d.attempts + 1, 9));
        Statement s(
            db_,
            "UPDATE games_server_outbox SET attempts = attempts + 1, due_at = ?1 WHERE server = ?2 AND "
            "play_key = ?3");
        s.number(1, nowSeconds() + delay).text(2, url_).text(3, d.key);
        s.step();
        // Plays not tried in this pass keep their attempts and due time, so they are still due at
        // the next one.
        if (!a.reached()) break;  // the rest would not reach it either
    }
    return answered;
}

void GamesServerClient::poke() {
    {
        std::lock_guard lock(wakeMutex_);
        // Set under the mutex, so a poke landing between the thread's check and its sleep is not
        // lost.
        poked_ = true;
    }
    wake_.notify_all();
}

void GamesServerClient::startBackground(const std::string& name) {
    // A second call does nothing, and open() must have run first, since there is no queue without
    // a database.
    if (background_.joinable() || !db_) return;
    background_ = std::thread([this, name] {
        int signInDelay = 1;
        for (;;) {
            // A game that is closing sends what waits once more, then goes.
            const bool last = stopping_;
            if (storedToken().empty() && signIn(name).empty()) {
                if (last) break;
                std::unique_lock lock(wakeMutex_);
                // Only closing cuts this wait short; a newly queued play does not. The delays run
                // 1, 2, 4, 8, 16, 32, then 60 seconds.
                wake_.wait_for(lock, std::chrono::seconds(signInDelay), [&] { return stopping_.load(); });
                signInDelay = std::min(signInDelay * 2, 60);
                continue;
            }
            signInDelay = 1;
            flush();
            // `last` was read before the flush, so a stop arriving during it still gets one more
            // full round.
            if (last) break;
            std::unique_lock lock(wakeMutex_);
            // The one-second limit matters because nothing pokes the thread when a play's backoff
            // runs out.
            wake_.wait_for(lock, std::chrono::seconds(1), [&] { return poked_ || stopping_; });
            poked_ = false;
        }
    });
}

}  // namespace platform
