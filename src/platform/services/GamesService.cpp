// The local games service on SQLite: one profile row, the best progress per achievement and the
// best score per leaderboard. Identifiers and values are always bound as parameters.
#include "platform/services/GamesService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>

#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/storage/detail/SqliteFile.h"

namespace platform {
namespace {

constexpr std::string_view kLabel = "games service";

const std::array<SqliteTable, 3> kTables{{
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
}};

std::int64_t now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
}

// A player id that only has to tell local profiles apart; the engine's seeded random source is
// left alone so that a run stays reproducible.
std::string newPlayerId() {
    std::random_device device;
    const char* digits = "0123456789abcdef";
    std::string id = "local-";
    for (int i = 0; i < 16; ++i) id += digits[device() % 16];
    return id;
}

}  // namespace

struct GamesService::Impl {
    SqliteDb db;
    SqliteStatement readProfile, writeProfile, raiseProgress, raiseScore, listAchievements, readScore,
        listScores;

    bool prepare() {
        sqlite3* d = db.get();
        readProfile =
            SqliteFile::prepare(d, "SELECT player_id, display_name, created_at FROM profile", kLabel);
        writeProfile = SqliteFile::prepare(d,
                                           "INSERT OR IGNORE INTO profile (slot, player_id, display_name, "
                                           "created_at) VALUES (1, ?1, ?2, ?3)",
                                           kLabel);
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
        listAchievements =
            SqliteFile::prepare(d, "SELECT id, percent, unlocked_at FROM achievements ORDER BY id", kLabel);
        readScore = SqliteFile::prepare(
            d, "SELECT leaderboard, score, achieved_at FROM scores WHERE leaderboard = ?1", kLabel);
        listScores = SqliteFile::prepare(
            d, "SELECT leaderboard, score, achieved_at FROM scores ORDER BY leaderboard", kLabel);
        return readProfile && writeProfile && raiseProgress && raiseScore && listAchievements && readScore &&
               listScores;
    }

    bool done(sqlite3_stmt* statement, std::string_view what) const {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        Log::error(std::string(kLabel) + ": cannot " + std::string(what) + " (" + sqlite3_errmsg(db.get()) +
                   ")");
        return false;
    }
};

GamesService::GamesService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GamesService::~GamesService() = default;

std::unique_ptr<GamesService> GamesService::make(std::unique_ptr<Impl> impl) {
    if (!impl->db || !impl->prepare()) return nullptr;
    return std::unique_ptr<GamesService>(new GamesService(std::move(impl)));
}

std::unique_ptr<GamesService> GamesService::open(const std::filesystem::path& file) {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::open(file, kTables, kLabel);
    return make(std::move(impl));
}

std::unique_ptr<GamesService> GamesService::openInMemory() {
    auto impl = std::make_unique<Impl>();
    impl->db = SqliteFile::openInMemory(kTables, kLabel);
    return make(std::move(impl));
}

GamesService& GamesService::current() {
    return Services::ofRunningApplication<GamesService>("games service");
}

std::optional<GamesService::Profile> GamesService::profile() const {
    sqlite3_stmt* s = impl_->readProfile.get();
    SqliteReset use{s};
    if (sqlite3_step(s) != SQLITE_ROW) return std::nullopt;
    return Profile{columnText(s, 0), columnText(s, 1), sqlite3_column_int64(s, 2)};
}

void GamesService::authenticate(std::function<void(bool success)> callback) {
    if (!authenticated_) {
        sqlite3_stmt* s = impl_->writeProfile.get();
        SqliteReset use{s};
        const char* user = std::getenv("USER");
        const std::string id = newPlayerId();
        const std::string name = user && *user ? user : "Player";
        sqliteBindText(s, 1, id);
        sqliteBindText(s, 2, name);
        sqlite3_bind_int64(s, 3, now());
        authenticated_ = impl_->done(s, "save the player profile");
        if (authenticated_)
            Log::info("games service: signed in locally as " + profile().value_or(Profile{}).displayName);
    }
    if (callback) callback(authenticated_);
}

void GamesService::record(Report::Kind kind, std::string_view id, double value, bool accepted,
                          const std::function<void(bool)>& done) {
    reports_.push_back({kind, std::string(id), value, accepted});
    if (done) done(accepted);
}

void GamesService::reportProgress(std::string_view id, double percent, std::function<void(bool)> done) {
    bool accepted = authenticated_ && !std::isnan(percent);
    if (accepted) {
        sqlite3_stmt* s = impl_->raiseProgress.get();
        SqliteReset use{s};
        sqliteBindText(s, 1, id);
        sqlite3_bind_double(s, 2, std::clamp(percent, 0.0, 100.0));
        sqlite3_bind_int64(s, 3, now());
        accepted = impl_->done(s, "save achievement progress");
    }
    record(Report::Kind::Achievement, id, percent, accepted, done);
}

void GamesService::reportScore(std::int64_t score, std::string_view leaderboardId,
                               std::function<void(bool)> done) {
    bool accepted = authenticated_;
    if (accepted) {
        sqlite3_stmt* s = impl_->raiseScore.get();
        SqliteReset use{s};
        sqliteBindText(s, 1, leaderboardId);
        sqlite3_bind_int64(s, 2, score);
        sqlite3_bind_int64(s, 3, now());
        accepted = impl_->done(s, "save a score");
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

}  // namespace platform
