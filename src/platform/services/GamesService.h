// The local games service: a player profile, sign-in, achievement progress, leaderboard scores
// and the store's rating of the game, kept in games.sqlite3, with its own screens drawn over the
// game. It has the shape of an online service's client: sign-in answers a few frames later, on
// the main thread, through the service worker; everything stays on this machine.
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
    enum class SignInStatus { Success, Failed };

    // What the service is told by its configuration (the deployment, or the environment here).
    struct Settings {
        bool signInFails = false;  // every sign-in is answered with a failure
        std::string playerName;    // empty: the system user's name
        int latencyFrames = 18;    // frames between a request and its answer
        float noticeSeconds = 2.0f;
        bool reviewRequestFails = false;  // review requests complete with reviewErrorCode
        int reviewErrorCode = -100;       // non-zero, as a store's error codes are
        // TOPPLE_SIGN_IN=fail, TOPPLE_PLAYER_NAME=NAME and TOPPLE_REVIEW=fail.
        static Settings fromEnvironment();
    };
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
    // How the service shows one achievement: its text and the identifiers that feed it (an
    // online service has one kind for percentages and one for unlocks; here both count).
    struct AchievementInfo {
        std::string name;
        std::string description;
        std::vector<std::string> ids;
    };
    struct AchievementState {
        AchievementInfo info;
        double percent = 0;           // the best of its identifiers
        std::int64_t unlockedAt = 0;  // the first unlock among them, 0 while locked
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
    // What the review flow did in this run.
    struct ReviewActivity {
        int requests = 0;
        int failedRequests = 0;
        int launches = 0;
        int dialoguesShown = 0;
    };

    // Opens or creates the service's file (same rules as the progress store: mode 0600, an
    // unusable file kept aside, no symbolic link followed). When the file cannot be written or
    // read now, changes are kept in memory and retried, merged onto what the file holds once it
    // opens (progress and scores keep the best); what is still unsaved on closing is named in
    // one error line. Null only when not even memory can be had.
    static std::unique_ptr<GamesService> open(const std::filesystem::path& file);
    // A service that forgets everything at the end of the run.
    static std::unique_ptr<GamesService> openInMemory();

    // The service installed in the running application (see Installed); none stops the program
    // with one line saying so.
    static GamesService& current();

    ~GamesService();
    GamesService(const GamesService&) = delete;
    GamesService& operator=(const GamesService&) = delete;

    Settings& settings() { return settings_; }

    // Asks to sign the local player in, creating the profile on first use. The reply comes once,
    // on the main thread, settings().latencyFrames frames later; a success shows "Signed in as
    // NAME" at the top of the screen for a moment.
    void signIn(std::function<void(SignInStatus)> reply);
    // The same sign-in as the engine's generic social interface offers it: true means signed in.
    void authenticate(std::function<void(bool success)> reply);
    bool isAuthenticated() const { return authenticated_; }
    int signInRequests() const { return signInRequests_; }
    const std::vector<SignInStatus>& signInReplies() const { return signInReplies_; }
    std::optional<Profile> profile() const;

    // Raises the achievement's progress to `percent` (clamped to 0..100) if higher; 100 unlocks
    // it. Kept whether or not the player is signed in; refused (reply false) for a percent that
    // is not a number.
    void reportProgress(std::string_view id, double percent, std::function<void(bool)> done);
    // Keeps `score` as the leaderboard's best if it beats the stored one. Refused while signed out.
    void reportScore(std::int64_t score, std::string_view leaderboardId, std::function<void(bool)> done);

    // Every achievement with reported progress, sorted by id.
    std::vector<Achievement> achievements() const;
    // The player's best on one leaderboard, if any; every leaderboard sorted by id.
    std::optional<Score> bestScore(std::string_view leaderboardId) const;
    std::vector<Score> scores() const;

    // The achievements and leaderboards the service knows how to show.
    void describeAchievements(std::vector<AchievementInfo> achievements);
    void describeLeaderboard(std::string id, std::string name);
    // One state per described achievement, in the order described.
    std::vector<AchievementState> achievementStates() const;
    // The service's own screens, drawn over the running scene until closed. While the game plays
    // against a games server (GamesServerClient::current()), the leaderboard screen is the
    // server's board: it opens at once, and fills in when the server answers (tick() shows it)
    // or says "Offline" when it cannot be reached.
    void showAchievementsUI();
    void showLeaderboardUI(std::string_view leaderboardId);
    void showLeaderboardsUI();  // every described leaderboard

    // The player's rating of the game (1 to 5) and when it was given; none until rated.
    std::optional<int> rating() const;
    // Keeps a rating of 1 to 5 (retried while the disk refuses it); false for anything else.
    bool saveRating(int stars);
    ReviewActivity& reviewActivity() { return review_; }
    const ReviewActivity& reviewActivity() const { return review_; }

    const std::vector<Report>& reports() const { return reports_; }

    // Main thread, at the end of a frame: while changes wait or the file is unread, one attempt
    // every `retryFrames` calls, which never waits on a lock.
    void tick();
    static constexpr int retryFrames = 30;
    // From now on changes are written by tick(), all of a frame's in one transaction.
    void batchByFrame();
    // Changes not on disk yet.
    std::size_t unsavedCount() const;
    // Tries at once to write the kept changes, waiting at most `lockWaitMs` for another
    // program's lock; true when nothing waits any more.
    bool saveNow(int lockWaitMs = 0);

  private:
    struct Impl;
    explicit GamesService(std::unique_ptr<Impl> impl);
    static std::unique_ptr<GamesService> make(std::unique_ptr<Impl> impl);
    void record(Report::Kind kind, std::string_view id, double value, bool accepted,
                const std::function<void(bool)>& done);
    // On the main thread, when the worker's answer arrives.
    SignInStatus finishSignIn(SignInStatus status, const std::string& name);
    void showLeaderboards(const std::vector<std::string>& ids, const std::string& title);
    void askServerBoard(const std::string& title);
    void showServerBoardWhenAnswered();

    std::unique_ptr<Impl> impl_;
    Settings settings_;
    bool authenticated_ = false;
    int signInRequests_ = 0;
    std::vector<SignInStatus> signInReplies_;
    std::vector<Report> reports_;
    std::vector<AchievementInfo> described_;
    std::vector<std::pair<std::string, std::string>> leaderboards_;  // id, name
    ReviewActivity review_;
    // The games server's board the open leaderboard screen waits for, filled in on another thread.
    struct BoardRequest;
    std::shared_ptr<BoardRequest> board_;
    // Answers in flight hold this weakly, so one that arrives after the service is gone is dropped.
    std::shared_ptr<GamesService*> self_;
};

}  // namespace platform
