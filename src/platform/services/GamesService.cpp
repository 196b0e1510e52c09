// The local games service on SQLite: one profile row, the best progress per achievement, the
// best score per leaderboard and the player's rating. Identifiers and values are always bound as
// parameters. Sign-in is decided on the service worker and answered on the main thread. The
// game reads a copy in memory; changes the file refuses for the moment are kept and retried.
#include "platform/services/GamesService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

#include <pwd.h>
#include <unistd.h>

#include "platform/core/Application.h"
#include "platform/core/EnvironmentSetting.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Services.h"
#include "platform/services/GamesServerClient.h"
#include "platform/services/ServiceScreens.h"
#include "platform/services/ServiceWorker.h"
#include "platform/storage/detail/SqliteFile.h"

namespace platform {
namespace {

// Prefixes the error lines written by done() and is handed to each SqliteFile call, so database
// messages from this service carry one name.
constexpr std::string_view kLabel = "games service";

// The last two belong to the games-server client (GamesServerClient), which keeps its player and
// the won plays still to send in the same file; they are listed here so the shape check knows them.
const std::array<SqliteTable, 6> kTables{{
    {"profile",
     {"slot", "player_id", "display_name", "created_at"},
     "CREATE TABLE profile (slot INTEGER PRIMARY KEY CHECK (slot = 1), player_id TEXT NOT NULL, "
     "display_name TEXT NOT NULL, created_at INTEGER NOT NULL)"},
    {"achievements",
     {"id", "percent", "unlocked_at"},
     "CREATE TABLE achievements (id TEXT PRIMARY KEY NOT NULL, percent REAL NOT NULL, "
     "unlocked_at INTEGER NOT NULL) WITHOUT ROWID"},
    {"scores",
     {"leaderboard", "score", "achieved_at"},
     "CREATE TABLE scores (leaderboard TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL, "
     "achieved_at INTEGER NOT NULL) WITHOUT ROWID"},
    {"rating",
     {"slot", "stars", "rated_at"},
     "CREATE TABLE rating (slot INTEGER PRIMARY KEY CHECK (slot = 1), stars INTEGER NOT NULL CHECK (stars "
     "BETWEEN 1 AND 5), rated_at INTEGER NOT NULL)"},
    {"games_server_player",
     {"server", "player_id", "name", "token"},
     "CREATE TABLE games_server_player (server TEXT PRIMARY KEY NOT NULL, player_id TEXT NOT NULL, name TEXT "
     "NOT "
     "NULL, token TEXT NOT NULL)"},
    {"games_server_outbox",
     {"server", "play_key", "replay", "attempts", "due_at"},
     "CREATE TABLE games_server_outbox (server TEXT NOT NULL, play_key TEXT NOT NULL, replay TEXT NOT NULL, "
     "attempts INTEGER NOT NULL, due_at INTEGER NOT NULL, PRIMARY KEY (server, play_key))"},
}};

// Whole Unix seconds. In achievements, unlocked_at = 0 means locked, so a real time must be
// non-zero to count as an unlock.
std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Copies the column, because SQLite's pointer is valid only until the statement is stepped or
// reset. The text is fetched before the byte count so that the count belongs to the UTF-8 form.
// NULL becomes an empty string.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
}

// A player id that only has to tell local profiles apart; the engine's seeded random source is
// left alone so that a run stays reproducible.
std::string newPlayerId() {
    // Yields "local-" and 16 hex digits, 22 characters in all. The remainder by 16 favours no
    // digit, since the device's range is a power of two.
    std::random_device device;
    const char* digits = "0123456789abcdef";
    std::string id = "local-";
    for (int i = 0; i < 16; ++i) id += digits[device() % 16];
    return id;
}

// The name the system knows the user by; runs on the service worker, hence the reentrant lookup.
std::string systemUserName() {
    // An empty USER counts as unset, and the password database is asked next. There pw_name points
    // into the local buffer, so the name has to be copied into the returned string before the
    // function ends.
    if (const char* user = std::getenv("USER"); user && *user) return user;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    // Reached when neither source gives a non-empty name, so the result is never empty.
    return "Player";
}

// "fail" in any case makes the flow fail, "ok" keeps it working; anything else is said and ignored.
bool flagIs(const char* name, std::string_view value) {
    return EnvironmentSetting::choice(name, {value, "ok"}) == std::size_t{0};
}

// Small shares keep two figures (0.05 %), middling ones a decimal (3.7 %); from 10 on whole
// percents, rounded down so that nothing reads 100 % before it is unlocked.
std::string percentText(double percent) {
    char out[24];
    // Zero skips this branch and prints as "0 %". 0.05 gives "0.05 %", 3.7 gives "3.7 %", 5 has no
    // fraction and gives "5 %", and 99.9 is floored to "99 %".
    if (percent > 0 && percent < 1)
        std::snprintf(out, sizeof out, "%.2g %%", percent);
    else if (percent < 10 && percent != std::floor(percent))
        std::snprintf(out, sizeof out, "%.1f %%", percent);
    else
        std::snprintf(out, sizeof out, "%.0f %%", std::floor(percent));
    return out;
}

// Unix seconds of the server's "2027-01-04T02:10:00.000Z"; 0 when it is not such a time.
std::int64_t unixTimeOf(const std::string& iso) {
    std::tm tm{};
    if (iso.size() < 19 || !strptime(iso.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &tm)) return 0;
    return static_cast<std::int64_t>(timegm(&tm));
}

std::string starsText(long long stars) {
    return std::to_string(stars) + (stars == 1 ? " star" : " stars");
}

ServiceScreens::Row boardRow(const nlohmann::json& entry, const std::string& me) {
    const std::string name = entry.value("name", "");
    const long long rank = entry.value("rank", 0LL);
    ServiceScreens::Row row{"#" + std::to_string(rank) + "  " + name, "",
                            starsText(entry.value("stars", 0LL))};
    if (const std::int64_t at = unixTimeOf(entry.value("reachedAt", "")))
        row.detail = "reached " + ServiceScreens::dateText(at);
    row.done = row.highlight = name == me;
    return row;
}

// The server's top players, then, when the player stands below them, a gap and the player with
// the neighbours on either side.
std::vector<ServiceScreens::Row> serverBoardRows(const ServerAnswer& answer) {
    std::vector<ServiceScreens::Row> rows;
    const nlohmann::json& body = answer.body;
    const nlohmann::json none = nlohmann::json::array();
    const nlohmann::json& entries =
        body.contains("entries") && body["entries"].is_array() ? body["entries"] : none;
    const nlohmann::json& around =
        body.contains("around") && body["around"].is_array() ? body["around"] : none;
    const bool hasMe = body.contains("me") && body["me"].is_object();
    const std::string me = hasMe ? body["me"].value("name", "") : "";
    long long lastRank = 0;
    for (const auto& e : entries)
        if (e.is_object()) {
            rows.push_back(boardRow(e, me));
            lastRank = std::max(lastRank, e.value("rank", 0LL));
        }
    bool gap = false;
    for (const auto& e : around) {
        if (!e.is_object() || e.value("rank", 0LL) <= lastRank) continue;
        if (!gap && e.value("rank", 0LL) > lastRank + 1) rows.push_back({"...", "", ""});
        gap = true;
        rows.push_back(boardRow(e, me));
    }
    if (hasMe && !body["me"]["rank"].is_number())
        rows.push_back({me, "Not on the board yet: win a stage to take part", "-", -1, false, true});
    return rows;
}

}  // namespace

// The answer a leaderboard screen waits for, handed over from the client's reading thread.
struct GamesService::BoardRequest {
    std::string title;
    std::mutex mutex;
    std::optional<ServerAnswer> answer;
};

// Only these three settings come from the environment; the others keep their defaults. An empty
// TOPPLE_PLAYER_NAME acts like an unset one, since an empty name selects the system user's.
GamesService::Settings GamesService::Settings::fromEnvironment() {
    Settings s;
    s.signInFails = flagIs("TOPPLE_SIGN_IN", "fail");
    if (const char* name = std::getenv("TOPPLE_PLAYER_NAME")) s.playerName = name;
    s.reviewRequestFails = flagIs("TOPPLE_REVIEW", "fail");
    return s;
}

// The statements that change the service's data, prepared once on each database they run on:
// the copy in memory the game reads, and the file.
struct GamesWriters {
    SqliteStatement writeProfile, renameProfile, raiseProgress, raiseScore, writeRating, keepRating;

    bool prepare(sqlite3* d) {
        writeProfile = SqliteFile::prepare(d,
                                           "INSERT OR IGNORE INTO profile (slot, player_id, display_name, "
                                           "created_at) VALUES (1, ?1, ?2, ?3)",
                                           kLabel);
        renameProfile = SqliteFile::prepare(d, "UPDATE profile SET display_name = ?1 WHERE slot = 1", kLabel);
        writeRating = SqliteFile::prepare(
            d,
            "INSERT INTO rating (slot, stars, rated_at) VALUES (1, ?1, ?2) ON CONFLICT (slot) DO UPDATE SET "
            "stars = excluded.stars, rated_at = excluded.rated_at",
            kLabel);
        // A rating given while the file was unread yields to one the file turns out to hold.
        keepRating = SqliteFile::prepare(
            d, "INSERT OR IGNORE INTO rating (slot, stars, rated_at) VALUES (1, ?1, ?2)", kLabel);
        // Progress only rises; the unlock time is that of the first report of 100.
        raiseProgress = SqliteFile::prepare(
            d,
            "INSERT INTO achievements (id, percent, unlocked_at) VALUES (?1, ?2, CASE WHEN ?2 >= 100 THEN ?3 "
            "ELSE 0 END) "
            "ON CONFLICT (id) DO UPDATE SET percent = max(percent, excluded.percent), "
            "unlocked_at = CASE WHEN unlocked_at = 0 THEN excluded.unlocked_at ELSE unlocked_at END",
            kLabel);
        raiseScore =
            SqliteFile::prepare(d,
                                "INSERT INTO scores (leaderboard, score, achieved_at) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT (leaderboard) DO UPDATE SET score = excluded.score, "
                                "achieved_at = excluded.achieved_at WHERE excluded.score > score",
                                kLabel);
        return writeProfile && renameProfile && writeRating && keepRating && raiseProgress && raiseScore;
    }
    void reset() { *this = GamesWriters{}; }
};

// One change the game asked for. Every kind merges onto what a file holds (progress and scores
// keep the best, the profile the first), so replaying the kept changes on a file read late
// loses nothing of it.
struct GamesChange {
    enum class Kind { Profile, Rename, Progress, Score, Rating };
    Kind kind = Kind::Progress;
    std::string id;    // achievement or leaderboard; the player id for a profile
    std::string name;  // display name
    double percent = 0;
    std::int64_t number = 0;  // score or stars
    std::int64_t at = 0;
    bool blind = false;  // made while the file was unread

    std::string what() const {
        switch (kind) {
            case Kind::Profile:
                return "the player profile";
            case Kind::Rename:
                return "the player's name";
            case Kind::Progress:
                return "progress of " + id;
            case Kind::Score:
                return "the score on " + id;
            case Kind::Rating:
                return "the rating";
        }
        return "";
    }

    int run(GamesWriters& w) const {
        sqlite3_stmt* s = nullptr;
        switch (kind) {
            case Kind::Profile:
                s = w.writeProfile.get();
                sqliteBindText(s, 1, id);
                sqliteBindText(s, 2, name);
                sqlite3_bind_int64(s, 3, at);
                break;
            case Kind::Rename:
                s = w.renameProfile.get();
                sqliteBindText(s, 1, name);
                break;
            case Kind::Progress:
                s = w.raiseProgress.get();
                sqliteBindText(s, 1, id);
                sqlite3_bind_double(s, 2, percent);
                sqlite3_bind_int64(s, 3, at);
                break;
            case Kind::Score:
                s = w.raiseScore.get();
                sqliteBindText(s, 1, id);
                sqlite3_bind_int64(s, 2, number);
                sqlite3_bind_int64(s, 3, at);
                break;
            case Kind::Rating:
                s = blind ? w.keepRating.get() : w.writeRating.get();
                sqlite3_bind_int64(s, 1, number);
                sqlite3_bind_int64(s, 2, at);
                break;
        }
        SqliteReset use{s};
        return sqlite3_step(s);
    }
};

// How long closing waits for another program's lock before naming what stays unsaved.
constexpr int kCloseLockWaitMs = 1500;

struct GamesService::Impl {
    // What the game reads: a copy in memory of the file as read, with every change applied at
    // once, so that no read waits on the disk and a change is never lost to it.
    SqliteDb db;
    SqliteStatement readProfile, listAchievements, readScore, listScores, readRating;
    GamesWriters memoryWriters;
    // The file, while it can be had; changes reach it through `fileWriters`.
    std::filesystem::path path;
    SqliteDb file;
    GamesWriters fileWriters;
    bool onDisk = false;  // false for a service in memory only
    bool read = false;    // the file's values are in `db`
    bool writable = false;
    std::vector<GamesChange> kept;
    int ticks = 0;
    bool batched = false;  // changes wait for the end of the frame, and go in one transaction
    bool failing = false;  // the last write failed: the next waits for the retry
    bool troubleSaid = false;
    std::string problem;

    bool prepareReaders() {
        sqlite3* d = db.get();
        readProfile =
            SqliteFile::prepare(d, "SELECT player_id, display_name, created_at FROM profile", kLabel);
        readRating = SqliteFile::prepare(d, "SELECT stars FROM rating WHERE slot = 1", kLabel);
        listAchievements =
            SqliteFile::prepare(d, "SELECT id, percent, unlocked_at FROM achievements ORDER BY id", kLabel);
        readScore = SqliteFile::prepare(
            d, "SELECT leaderboard, score, achieved_at FROM scores WHERE leaderboard = ?1", kLabel);
        listScores = SqliteFile::prepare(
            d, "SELECT leaderboard, score, achieved_at FROM scores ORDER BY leaderboard", kLabel);
        return readProfile && readRating && listAchievements && readScore && listScores &&
               memoryWriters.prepare(d);
    }

    void dropReaders() {
        readProfile.reset();
        readRating.reset();
        listAchievements.reset();
        readScore.reset();
        listScores.reset();
        memoryWriters.reset();
    }

    // Takes `fresh` as the file: its values replace the copy in memory, and the changes kept
    // so far are replayed onto them.
    bool adopt(SqliteDb fresh) {
        if (!read) {
            SqliteDb copy = SqliteFile::openInMemory(kTables, kLabel);
            if (!copy) return false;
            sqlite3_backup* backup = sqlite3_backup_init(copy.get(), "main", fresh.get(), "main");
            const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) return false;
            dropReaders();
            db = std::move(copy);
            if (!prepareReaders()) return false;
            bool ratingYields = false;
            for (const GamesChange& change : kept) {
                if (change.kind == GamesChange::Kind::Rating && change.blind && rating()) ratingYields = true;
                change.run(memoryWriters);
            }
            if (ratingYields)
                Log::error(std::string(kLabel) + ": " + path.string() +
                           " can be read now; it keeps the rating it holds over the one given before");
            read = true;
        }
        fileWriters.reset();
        file = std::move(fresh);
        writable = SqliteFile::writable(file.get()) && fileWriters.prepare(file.get());
        if (writable) sqlite3_busy_timeout(file.get(), 0);  // a busy file is retried, never waited for
        return true;
    }

    std::optional<int> rating() const {
        sqlite3_stmt* s = readRating.get();
        SqliteReset use{s};
        if (sqlite3_step(s) != SQLITE_ROW) return std::nullopt;
        return sqlite3_column_int(s, 0);
    }

    bool reopen(int lockWaitMs) {
        std::string why;
        SqliteDb fresh = SqliteFile::open(path, kTables, kLabel, /*quiet=*/true, lockWaitMs, &why);
        if (!fresh) {
            if (!why.empty()) problem = why;
            return false;
        }
        if (read && !SqliteFile::writable(fresh.get())) return false;
        return adopt(std::move(fresh)) && writable;
    }

    void trouble(const std::string& why) {
        problem = why;
        if (troubleSaid) return;
        troubleSaid = true;
        Log::error(std::string(kLabel) + ": " + path.string() + " cannot take changes now (" + why +
                   "); they are kept and retried");
    }

    // Writes every kept change to the file in one transaction; true when none is left.
    bool flush(int lockWaitMs, bool mayReopen) {
        if (kept.empty()) return true;
        if (!read || !writable) {
            if (!mayReopen || !reopen(lockWaitMs)) return false;
        }
        sqlite3* d = file.get();
        sqlite3_busy_timeout(d, lockWaitMs);
        int rc = sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (auto it = kept.begin(); rc == SQLITE_OK && it != kept.end(); ++it)
            rc = it->run(fileWriters) == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(d);
        if (rc == SQLITE_OK) rc = sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(d, 0);
        if (rc != SQLITE_OK) {
            const int primary = rc & 0xff;
            const std::string why = primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                                        ? "another program holds it locked"
                                    : primary == SQLITE_FULL     ? "the disk is full"
                                    : primary == SQLITE_READONLY ? "it is read-only"
                                                                 : sqlite3_errmsg(d);
            if (sqlite3_get_autocommit(d) == 0) sqlite3_exec(d, "ROLLBACK", nullptr, nullptr, nullptr);
            if (!SqliteFile::isFaultOfTheMoment(rc)) {
                Log::error(std::string(kLabel) + ": cannot save " + whatIsKept() + " (" + why + ")");
                kept.clear();
                return false;
            }
            trouble(why);
            failing = true;
            return false;
        }
        failing = false;
        if (troubleSaid)
            Log::info(std::string(kLabel) + ": the kept changes (" + std::to_string(kept.size()) +
                      ") are saved now");
        kept.clear();
        troubleSaid = false;
        return true;
    }

    std::string whatIsKept() const {
        std::vector<std::string> items;
        for (const GamesChange& c : kept)
            if (std::find(items.begin(), items.end(), c.what()) == items.end()) items.push_back(c.what());
        std::string out;
        for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
        return out;
    }

    // Applies a change to what the game reads at once, and to the file as soon as it takes it.
    bool change(GamesChange c) {
        c.blind = onDisk && !read;
        if (c.run(memoryWriters) != SQLITE_DONE) {
            Log::error(std::string(kLabel) + ": cannot keep " + c.what() + " (" + sqlite3_errmsg(db.get()) +
                       ")");
            return false;
        }
        if (!onDisk) return true;
        kept.push_back(std::move(c));
        if (!batched && !failing) flush(0, /*mayReopen=*/false);
        return true;
    }

    void tick() {
        if (!onDisk) return;
        const bool retryDue = ++ticks % GamesService::retryFrames == 0;
        if (kept.empty()) {
            if (!read && retryDue) reopen(0);  // nothing to write, but the game should see the file
            return;
        }
        // The frame's changes in one transaction; after a failure, only every retryFrames frames.
        if (retryDue)
            flush(0, /*mayReopen=*/true);
        else if (batched && !failing && read && writable)
            flush(0, /*mayReopen=*/false);
    }

    // The last try on closing; names in one line what is given up.
    void finalFlush() {
        if (!onDisk || kept.empty() || flush(kCloseLockWaitMs, /*mayReopen=*/true)) return;
        Log::error(std::string(kLabel) + ": not saved to " + path.string() + " (" +
                   (problem.empty() ? "the file cannot be written" : problem) + "): " + whatIsKept());
        kept.clear();
    }
};

GamesService::GamesService(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)), self_(std::make_shared<GamesService*>(this)) {}
GamesService::~GamesService() {
    if (impl_) impl_->finalFlush();
}

std::unique_ptr<GamesService> GamesService::make(std::unique_ptr<Impl> impl) {
    if (!impl->db || !impl->prepareReaders()) return nullptr;
    return std::unique_ptr<GamesService>(new GamesService(std::move(impl)));
}

std::unique_ptr<GamesService> GamesService::open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->path = file;
    impl->onDisk = true;
    std::string why;
    SqliteDb fresh = SqliteFile::open(file, kTables, kLabel, /*quiet=*/false, 250, &why);
    impl->troubleSaid = !why.empty();  // SqliteFile has said what is wrong
    impl->problem = why;
    impl->db = SqliteFile::openInMemory(kTables, kLabel);
    if (!impl->db || !impl->prepareReaders()) return nullptr;
    if (fresh && !impl->adopt(std::move(fresh)) && !impl->troubleSaid) {
        Log::error(std::string(kLabel) + ": " + file.string() +
                   " cannot be read through now; changes are kept for a retry");
        impl->troubleSaid = true;
    }
    return std::unique_ptr<GamesService>(new GamesService(std::move(impl)));
}

std::unique_ptr<GamesService> GamesService::openInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::openInMemory(kTables, kLabel);
    impl->read = true;
    return make(std::move(impl));
}

void GamesService::tick() {
    impl_->tick();
    showServerBoardWhenAnswered();
}

void GamesService::batchByFrame() {
    impl_->batched = true;
}

std::size_t GamesService::unsavedCount() const {
    return impl_->kept.size();
}

bool GamesService::saveNow(int lockWaitMs) {
    return impl_->flush(lockWaitMs, /*mayReopen=*/true);
}

GamesService& GamesService::current() {
    return Services::ofRunningApplication<GamesService>("games service");
}

// Empty until a first sign-in has stored a profile, and also when the read fails. The result is
// built before the guard leaves scope, while the row can still be read.
std::optional<GamesService::Profile> GamesService::profile() const {
    sqlite3_stmt* s = impl_->readProfile.get();
    SqliteReset use{s};
    if (sqlite3_step(s) != SQLITE_ROW) return std::nullopt;
    return Profile{columnText(s, 0), columnText(s, 1), sqlite3_column_int64(s, 2)};
}

// Control goes from the caller to the worker, which decides the answer, and back to the main
// thread, where finishSignIn() touches the database and the service's state. The shared Answer
// carries the result between the two steps.
void GamesService::signIn(std::function<void(SignInStatus)> reply) {
    ++signInRequests_;
    struct Answer {
        SignInStatus status = SignInStatus::Failed;
        std::string name;
    };
    auto answer = std::make_shared<Answer>();
    // The worker gets its own copy, so it does not read settings_ while the main thread may be
    // changing it.
    const Settings asked = settings_;
    std::weak_ptr<GamesService*> self = self_;
    ServiceWorker::current().post(
        asked.latencyFrames,
        [answer, asked] {
            answer->status = asked.signInFails ? SignInStatus::Failed : SignInStatus::Success;
            answer->name = asked.playerName.empty() ? systemUserName() : asked.playerName;
        },
        [self, answer, reply = std::move(reply)] {
            // The service may have been destroyed while the answer was under way. In that case the
            // reply is dropped and the caller's function is not called.
            const auto service = self.lock();
            if (!service) return;
            // The caller gets the status returned here rather than the worker's, because a profile
            // that cannot be saved turns a success into a failure.
            const SignInStatus status = (*service)->finishSignIn(answer->status, answer->name);
            if (reply) reply(status);
        });
}

// Goes through signIn(), so it is counted, delayed and recorded in the same way.
void GamesService::authenticate(std::function<void(bool success)> reply) {
    signIn([reply = std::move(reply)](SignInStatus status) {
        if (reply) reply(status == SignInStatus::Success);
    });
}

GamesService::SignInStatus GamesService::finishSignIn(SignInStatus status, const std::string& name) {
    if (status == SignInStatus::Success && !authenticated_) {
        GamesChange profile;
        profile.kind = GamesChange::Kind::Profile;
        profile.id = newPlayerId();
        profile.name = name;
        profile.at = now();
        bool saved = impl_->change(std::move(profile));
        if (saved && !settings_.playerName.empty()) {
            GamesChange rename;
            rename.kind = GamesChange::Kind::Rename;
            rename.name = settings_.playerName;
            saved = impl_->change(std::move(rename));
        }
        authenticated_ = saved;
        if (!saved) status = SignInStatus::Failed;
    }
    signInReplies_.push_back(status);
    if (status == SignInStatus::Success) {
        const std::string shown = profile().value_or(Profile{}).displayName;
        Log::info("games service: signed in locally as " + shown);
        // The notice needs a running game to be drawn over; a service used on its own just signs in.
        if (Application::exists()) ServiceScreens::notice("Signed in as " + shown, settings_.noticeSeconds);
    } else {
        Log::info("games service: sign-in failed");
    }
    return status;
}

void GamesService::record(Report::Kind kind, std::string_view id, double value, bool accepted,
                          const std::function<void(bool)>& done) {
    // The report is stored before the callback runs, so a callback that reads reports() finds it.
    // The value is the one received: a percent of 150 is saved as 100 but listed here as 150.
    reports_.push_back({kind, std::string(id), value, accepted});
    if (done) done(accepted);
}

void GamesService::reportProgress(std::string_view id, double percent, std::function<void(bool)> done) {
    // Progress is kept signed in or not: what the player did is never lost to a missing sign-in.
    bool accepted = !std::isnan(percent);
    if (accepted) {
        GamesChange c;
        c.id = id;
        c.percent = std::clamp(percent, 0.0, 100.0);
        c.at = now();
        accepted = impl_->change(std::move(c));
    }
    record(Report::Kind::Achievement, id, percent, accepted, done);
}

void GamesService::reportScore(std::int64_t score, std::string_view leaderboardId,
                               std::function<void(bool)> done) {
    bool accepted = authenticated_;
    if (accepted) {
        GamesChange c;
        c.kind = GamesChange::Kind::Score;
        c.id = leaderboardId;
        c.number = score;
        c.at = now();
        accepted = impl_->change(std::move(c));
    }
    record(Report::Kind::Score, leaderboardId, static_cast<double>(score), accepted, done);
}

std::vector<GamesService::Achievement> GamesService::achievements() const {
    std::vector<Achievement> out;
    sqlite3_stmt* s = impl_->listAchievements.get();
    SqliteReset use{s};
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back({columnText(s, 0), sqlite3_column_double(s, 1), sqlite3_column_int64(s, 2)});
    return out;
}

std::optional<GamesService::Score> GamesService::bestScore(std::string_view leaderboardId) const {
    sqlite3_stmt* s = impl_->readScore.get();
    SqliteReset use{s};
    sqliteBindText(s, 1, leaderboardId);
    if (sqlite3_step(s) != SQLITE_ROW) return std::nullopt;
    return Score{columnText(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
}

std::vector<GamesService::Score> GamesService::scores() const {
    std::vector<Score> out;
    sqlite3_stmt* s = impl_->listScores.get();
    SqliteReset use{s};
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back({columnText(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)});
    return out;
}

// Replaces the whole earlier list, whereas describeLeaderboard() adds or renames one entry at a
// time.
void GamesService::describeAchievements(std::vector<AchievementInfo> achievements) {
    described_ = std::move(achievements);
}

void GamesService::describeLeaderboard(std::string id, std::string name) {
    // A known id is renamed in place, which keeps its position and so its row order on the
    // leaderboards screen.
    for (auto& [knownId, knownName] : leaderboards_)
        if (knownId == id) {
            knownName = std::move(name);
            return;
        }
    leaderboards_.emplace_back(std::move(id), std::move(name));
}

// Joins the descriptions with the stored rows. Stored identifiers that no description lists are
// left out, and a description without stored progress stays at 0 and locked.
std::vector<GamesService::AchievementState> GamesService::achievementStates() const {
    const auto stored = achievements();
    std::vector<AchievementState> out;
    for (const auto& info : described_) {
        AchievementState state{info, 0, 0};
        for (const auto& a : stored) {
            if (std::find(info.ids.begin(), info.ids.end(), a.id) == info.ids.end()) continue;
            state.percent = std::max(state.percent, a.percent);
            // Takes the earliest unlock, with 0 standing for none so far. Two identifiers unlocked
            // at 2000 and 1500 give 1500, whichever comes first.
            if (a.unlocked() && (state.unlockedAt == 0 || a.unlockedAt < state.unlockedAt))
                state.unlockedAt = a.unlockedAt;
        }
        out.push_back(std::move(state));
    }
    return out;
}

void GamesService::showAchievementsUI() {
    if (!Application::exists()) return;  // nothing to draw over
    std::vector<ServiceScreens::Row> rows;
    // The bar takes a fraction, so 40 percent becomes 0.4. The text on the right is the unlock
    // date once unlocked and the percentage before.
    for (const auto& a : achievementStates())
        rows.push_back({a.info.name, a.info.description,
                        a.unlocked() ? "Unlocked " + ServiceScreens::dateText(a.unlockedAt).substr(0, 11)
                                     : percentText(a.percent),
                        static_cast<float>(a.percent / 100.0), a.unlocked()});
    ServiceScreens::list("AchievementsScreen", "Achievements", rows, "No achievements yet");
}

void GamesService::showLeaderboards(const std::vector<std::string>& ids, const std::string& title) {
    if (!Application::exists()) return;  // nothing to draw over
    std::vector<ServiceScreens::Row> rows;
    const std::string player = profile().value_or(Profile{}).displayName;
    for (const auto& id : ids) {
        std::string name = id;
        for (const auto& [knownId, knownName] : leaderboards_)
            if (knownId == id) name = knownName;
        const auto best = bestScore(id);
        // The "-" status stays unless there is a score to show. Being signed out is tested first,
        // so a stored best is not displayed until the player signs in.
        ServiceScreens::Row row{name, "", "-"};
        if (!authenticated_)
            row.detail = "Sign in to take part";
        else if (!best)
            row.detail = "No score yet";
        else {
            row.detail = player + ", reached " + ServiceScreens::dateText(best->achievedAt);
            row.status = std::to_string(best->score);
            row.done = true;
        }
        rows.push_back(std::move(row));
    }
    ServiceScreens::list("LeaderboardScreen", title, rows, "No leaderboards");
}

void GamesService::askServerBoard(const std::string& title) {
    GamesServerClient* client = GamesServerClient::current();
    ServiceScreens::list("LeaderboardScreen", title, {{"Loading...", "Asking " + client->url(), ""}}, "", 50);
    auto request = std::make_shared<BoardRequest>();
    request->title = title;
    board_ = request;
    client->fetchLeaderboard(10, [request](ServerAnswer answer) {
        std::lock_guard lock(request->mutex);
        request->answer = std::move(answer);
    });
}

void GamesService::showServerBoardWhenAnswered() {
    if (!board_) return;
    std::optional<ServerAnswer> answer;
    {
        std::lock_guard lock(board_->mutex);
        answer = std::move(board_->answer);
    }
    if (!answer) return;
    const std::string title = board_->title;
    board_.reset();
    // The player may have closed the screen, or left its scene, while the server answered.
    GameObject* open = SceneManager::find("LeaderboardScreen");
    if (!open || open->isDestroyed()) return;
    SceneManager::destroy(*open);
    if (answer->status != 200) {
        std::vector<ServiceScreens::Row> rows{
            {"Offline",
             answer->reached() ? "The games server cannot answer now (" + std::to_string(answer->status) + ")"
                               : "The games server cannot be reached",
             "", -1, false, false}};
        // Wins wait for the server in the outbox; what this machine knows is shown meanwhile.
        if (const auto best = bestScore(leaderboards_.empty() ? "" : leaderboards_.front().first))
            rows.push_back(
                {profile().value_or(Profile{}).displayName,
                 "Your best on this machine, reached " + ServiceScreens::dateText(best->achievedAt),
                 starsText(best->score), -1, true, true});
        ServiceScreens::list("LeaderboardScreen", title, rows, "", 50);
        Log::info("games service: the leaderboard is offline");
        return;
    }
    ServiceScreens::list("LeaderboardScreen", title, serverBoardRows(*answer), "No players on the board yet",
                         50);
}

void GamesService::showLeaderboardUI(std::string_view leaderboardId) {
    std::string title(leaderboardId);
    for (const auto& [knownId, knownName] : leaderboards_)
        if (knownId == leaderboardId) title = knownName;
    if (GamesServerClient::current() && Application::exists()) return askServerBoard(title);
    showLeaderboards({std::string(leaderboardId)}, title);
}

void GamesService::showLeaderboardsUI() {
    if (GamesServerClient::current() && Application::exists()) {
        // The server keeps one board, the total of stars.
        return askServerBoard(leaderboards_.empty() ? "Leaderboards" : leaderboards_.front().second);
    }
    std::vector<std::string> ids;
    for (const auto& [id, name] : leaderboards_) ids.push_back(id);
    for (const auto& s : scores())
        if (std::find(ids.begin(), ids.end(), s.leaderboardId) == ids.end()) ids.push_back(s.leaderboardId);
    showLeaderboards(ids, "Leaderboards");
}

std::optional<int> GamesService::rating() const {
    return impl_->rating();
}

bool GamesService::saveRating(int stars) {
    if (stars < 1 || stars > 5) return false;
    GamesChange c;
    c.kind = GamesChange::Kind::Rating;
    c.number = stars;
    c.at = now();
    return impl_->change(std::move(c));
}

}  // namespace platform
