// The local games service on SQLite: one profile row, the best progress per achievement, the
// best score per leaderboard and the player's rating. Identifiers and values are always bound as
// parameters. Sign-in is decided on the service worker and answered on the main thread.
#include "platform/services/GamesService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include <pwd.h>
#include <unistd.h>

#include "platform/core/Application.h"
#include "platform/core/EnvironmentSetting.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/services/ServiceScreens.h"
#include "platform/services/ServiceWorker.h"
#include "platform/storage/detail/SqliteFile.h"

namespace platform {
namespace {

constexpr std::string_view kLabel = "games service";

const std::array<SqliteTable, 4> kTables{{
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

// The name the system knows the user by; runs on the service worker, hence the reentrant lookup.
std::string systemUserName() {
    if (const char* user = std::getenv("USER"); user && *user) return user;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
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
    if (percent > 0 && percent < 1)
        std::snprintf(out, sizeof out, "%.2g %%", percent);
    else if (percent < 10 && percent != std::floor(percent))
        std::snprintf(out, sizeof out, "%.1f %%", percent);
    else
        std::snprintf(out, sizeof out, "%.0f %%", std::floor(percent));
    return out;
}

}  // namespace

GamesService::Settings GamesService::Settings::fromEnvironment() {
    Settings s;
    s.signInFails = flagIs("TOPPLE_SIGN_IN", "fail");
    if (const char* name = std::getenv("TOPPLE_PLAYER_NAME")) s.playerName = name;
    s.reviewRequestFails = flagIs("TOPPLE_REVIEW", "fail");
    return s;
}

struct GamesService::Impl {
    SqliteDb db;
    SqliteStatement readProfile, writeProfile, renameProfile, raiseProgress, raiseScore, listAchievements,
        readScore, listScores, readRating, writeRating;

    bool prepare() {
        sqlite3* d = db.get();
        readProfile =
            SqliteFile::prepare(d, "SELECT player_id, display_name, created_at FROM profile", kLabel);
        writeProfile = SqliteFile::prepare(d,
                                           "INSERT OR IGNORE INTO profile (slot, player_id, display_name, "
                                           "created_at) VALUES (1, ?1, ?2, ?3)",
                                           kLabel);
        renameProfile = SqliteFile::prepare(d, "UPDATE profile SET display_name = ?1 WHERE slot = 1", kLabel);
        readRating = SqliteFile::prepare(d, "SELECT stars FROM rating WHERE slot = 1", kLabel);
        writeRating = SqliteFile::prepare(
            d,
            "INSERT INTO rating (slot, stars, rated_at) VALUES (1, ?1, ?2) ON CONFLICT (slot) DO UPDATE SET "
            "stars = excluded.stars, rated_at = excluded.rated_at",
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
        return readProfile && writeProfile && renameProfile && readRating && writeRating && raiseProgress &&
               raiseScore && listAchievements && readScore && listScores;
    }

    bool done(sqlite3_stmt* statement, std::string_view what) const {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        Log::error(std::string(kLabel) + ": cannot " + std::string(what) + " (" + sqlite3_errmsg(db.get()) +
                   ")");
        return false;
    }
};

GamesService::GamesService(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)), self_(std::make_shared<GamesService*>(this)) {}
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

void GamesService::signIn(std::function<void(SignInStatus)> reply) {
    ++signInRequests_;
    struct Answer {
        SignInStatus status = SignInStatus::Failed;
        std::string name;
    };
    auto answer = std::make_shared<Answer>();
    const Settings asked = settings_;
    std::weak_ptr<GamesService*> self = self_;
    ServiceWorker::current().post(
        asked.latencyFrames,
        [answer, asked] {
            answer->status = asked.signInFails ? SignInStatus::Failed : SignInStatus::Success;
            answer->name = asked.playerName.empty() ? systemUserName() : asked.playerName;
        },
        [self, answer, reply = std::move(reply)] {
            const auto service = self.lock();
            if (!service) return;
            const SignInStatus status = (*service)->finishSignIn(answer->status, answer->name);
            if (reply) reply(status);
        });
}

void GamesService::authenticate(std::function<void(bool success)> reply) {
    signIn([reply = std::move(reply)](SignInStatus status) {
        if (reply) reply(status == SignInStatus::Success);
    });
}

GamesService::SignInStatus GamesService::finishSignIn(SignInStatus status, const std::string& name) {
    if (status == SignInStatus::Success && !authenticated_) {
        sqlite3_stmt* s = impl_->writeProfile.get();
        SqliteReset use{s};
        const std::string id = newPlayerId();
        sqliteBindText(s, 1, id);
        sqliteBindText(s, 2, name);
        sqlite3_bind_int64(s, 3, now());
        bool saved = impl_->done(s, "save the player profile");
        if (saved && !settings_.playerName.empty()) {
            sqlite3_stmt* r = impl_->renameProfile.get();
            SqliteReset rename{r};
            sqliteBindText(r, 1, settings_.playerName);
            saved = impl_->done(r, "rename the player");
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
    reports_.push_back({kind, std::string(id), value, accepted});
    if (done) done(accepted);
}

void GamesService::reportProgress(std::string_view id, double percent, std::function<void(bool)> done) {
    // Progress is kept signed in or not: what the player did is never lost to a missing sign-in.
    bool accepted = !std::isnan(percent);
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

void GamesService::describeAchievements(std::vector<AchievementInfo> achievements) {
    described_ = std::move(achievements);
}

void GamesService::describeLeaderboard(std::string id, std::string name) {
    for (auto& [knownId, knownName] : leaderboards_)
        if (knownId == id) {
            knownName = std::move(name);
            return;
        }
    leaderboards_.emplace_back(std::move(id), std::move(name));
}

std::vector<GamesService::AchievementState> GamesService::achievementStates() const {
    const auto stored = achievements();
    std::vector<AchievementState> out;
    for (const auto& info : described_) {
        AchievementState state{info, 0, 0};
        for (const auto& a : stored) {
            if (std::find(info.ids.begin(), info.ids.end(), a.id) == info.ids.end()) continue;
            state.percent = std::max(state.percent, a.percent);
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

void GamesService::showLeaderboardUI(std::string_view leaderboardId) {
    std::string title(leaderboardId);
    for (const auto& [knownId, knownName] : leaderboards_)
        if (knownId == leaderboardId) title = knownName;
    showLeaderboards({std::string(leaderboardId)}, title);
}

void GamesService::showLeaderboardsUI() {
    std::vector<std::string> ids;
    for (const auto& [id, name] : leaderboards_) ids.push_back(id);
    for (const auto& s : scores())
        if (std::find(ids.begin(), ids.end(), s.leaderboardId) == ids.end()) ids.push_back(s.leaderboardId);
    showLeaderboards(ids, "Leaderboards");
}

std::optional<int> GamesService::rating() const {
    sqlite3_stmt* s = impl_->readRating.get();
    SqliteReset use{s};
    if (sqlite3_step(s) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int(s, 0);
}

bool GamesService::saveRating(int stars) {
    if (stars < 1 || stars > 5) return false;
    sqlite3_stmt* s = impl_->writeRating.get();
    SqliteReset use{s};
    sqlite3_bind_int(s, 1, stars);
    sqlite3_bind_int64(s, 2, now());
    return impl_->done(s, "save the rating");
}

}  // namespace platform
