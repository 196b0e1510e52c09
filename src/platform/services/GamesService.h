// The local games service: a player profile, sign-in, achievement progress and leaderboard
// scores, kept in games.sqlite3. It has the shape of an online service's client, but everything
// stays on this machine. Replies are delivered before the call returns, on the caller's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class GamesService {
  public:
    struct Profile {
        std::string playerId;
        std::string displayName;
        std::int64_t createdAt = 0;  // unix seconds
    };
    struct Achievement {
        std::string id;
        double percent = 0;           // the highest progress reported, 0 to 100
        std::int64_t unlockedAt = 0;  // unix seconds of the first report of 100, 0 while locked
        bool unlocked() const { return unlockedAt != 0; }
    };
    struct Score {
        std::string leaderboardId;
        std::int64_t score = 0;       // the best score reported
        std::int64_t achievedAt = 0;  // unix seconds
    };
    // One call received in this run, accepted or not, in the order received.
    struct Report {
        enum class Kind { Achievement, Score };
        Kind kind;
        std::string id;
        double value;
        bool accepted;
    };

    // Opens or creates the service's file (same rules as the progress store: mode 0600, an
    // unusable file kept aside). Null, with an error line, when no file can be had.
    static std::unique_ptr<GamesService> open(const std::filesystem::path& file);
    // A service that forgets everything at the end of the run.
    static std::unique_ptr<GamesService> openInMemory();

    // The service installed in the running application (see Installed); none stops the program
    // with one line saying so.
    static GamesService& current();

    ~GamesService();
    GamesService(const GamesService&) = delete;
    GamesService& operator=(const GamesService&) = delete;

    // Signs the local player in, creating the profile on first use; the reply says whether it worked.
    void authenticate(std::function<void(bool success)> callback);
    bool isAuthenticated() const { return authenticated_; }
    std::optional<Profile> profile() const;

    // Raises the achievement's progress to `percent` (clamped to 0..100) if higher; 100 unlocks it.
    // Refused (reply false) while signed out or for a percent that is not a number.
    void reportProgress(std::string_view id, double percent, std::function<void(bool)> done);
    // Keeps `score` as the leaderboard's best if it beats the stored one. Refused while signed out.
    void reportScore(std::int64_t score, std::string_view leaderboardId, std::function<void(bool)> done);

    // Every achievement with reported progress, sorted by id.
    std::vector<Achievement> achievements() const;
    // The player's best on one leaderboard, if any; every leaderboard sorted by id.
    std::optional<Score> bestScore(std::string_view leaderboardId) const;
    std::vector<Score> scores() const;

    const std::vector<Report>& reports() const { return reports_; }

  private:
    struct Impl;
    explicit GamesService(std::unique_ptr<Impl> impl);
    static std::unique_ptr<GamesService> make(std::unique_ptr<Impl> impl);
    void record(Report::Kind kind, std::string_view id, double value, bool accepted,
                const std::function<void(bool)>& done);

    std::unique_ptr<Impl> impl_;
    bool authenticated_ = false;
    std::vector<Report> reports_;
};

}  // namespace platform
