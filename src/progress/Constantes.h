// The game's progress vocabulary: store keys, the two per-run flags, the games-service
// identifiers, the totals read from the store, and the analytics and games-service reports.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/RunValue.h"

namespace platform {
class GamesService;
}

namespace topple {

class Constantes {
  public:
    // Signed in to the games service in this run; the score report sends nothing while false.
    static platform::RunValue<bool> isConnectedToGamesService;

    // Progress-store keys.
    static constexpr std::string_view CURRENT_LEVEL = "currentlevel";
    static constexpr std::string_view NUMBER_LAUNCH = "NUMBER_LAUNCH";
    static constexpr std::string_view SOUND_ON = "SOUND_ON";
    static constexpr std::string_view PLAY_LEVEL = "PlayLevel";
    static constexpr std::string_view STARS_LEVEL = "STARS_LEVEL";  // followed by the stage index

    // Games-service identifiers: deployment settings, given their values in Constantes.cpp.
    static const std::string leaderboard;
    static const std::string id_last_bullet_5;
    static const std::string id_last_bullet_20;
    static const std::string id_destruction_100;
    static const std::string id_destruction_1000;
    static const std::string id_destruction_2000;
    static const std::string id_stars_stage_5;
    static const std::string id_stars_stage_50;
    static const std::string id_stars_stage_300;
    static const std::string id_stars_1000;
    static const std::string id_destruction_100_android;
    static const std::string id_destruction_1000_android;
    static const std::string id_destruction_2000_android;
    static const std::string id_stars_stage_5_android;
    static const std::string id_stars_stage_50_android;
    static const std::string id_stars_stage_300_android;
    static const std::string id_last_bullet_5_androi;
    static const std::string id_last_bullet_20_android;
    static const std::string id_stars_1000_android;

    // Achievement counters in the store.
    static constexpr std::string_view LAST_BULLET = "LAST_BULLET";
    static constexpr std::string_view DESTRUCTION = "DESTRUCTION";
    static constexpr std::string_view STARS_3 = "STARS_3";

    // Where stage selection returns: true the home scene, false the level scene.
    static platform::RunValue<bool> FROM_HOME;

    // Stage indices whose start is logged to analytics.
    static constexpr std::array<int, 23> analyticsMilestones{30,  40,  50,  60,  70,  80,  90,  100,
                                                             110, 130, 170, 190, 200, 230, 250, 280,
                                                             300, 350, 400, 450, 500, 550, 600};

    // "STARS_LEVEL" followed by the stage index in decimal, no leading zeros.
    static std::string starsLevelKey(int stage);
    // Whether the game reads `key` as a 32-bit integer (the counters, stages and star ratings);
    // text stored there reads as absent.
    static bool readsAsInteger(std::string_view key);
    // Sum of the best star ratings of every catalogue stage.
    static int getTotalStars();
    // `value` + `step`, held within the 32-bit range: counters set by hand near the limit stop
    // there instead of wrapping negative.
    static int addCapped(int value, int step);
    // Sound is on unless "SOUND_ON" holds something other than exactly "true".
    static bool getSoundOn();
    // Logs "arrivee_level_N" when levelInt is a milestone; a failed log becomes an error line.
    static void sendAnalyticsLog(int levelInt);

    // Reports progress (a percentage) to one achievement; the reply is ignored.
    static void reportAchievementAndroid(std::string_view idAchievement, float progress);
    // Reports 100 % to one achievement; the reply is ignored.
    static void reportAchievement(std::string_view idAchievement);
    // Each check reads its counter from the store, so the caller writes the counter first.
    static void checkNewAchievmenentsLastBullets();
    static void checkNewAchievmenentsDestruction();
    static void checkNewAchievmenentsStars();
    // Progress of the 1000-star achievement for a running total of stars.
    static void checkNewAchievmenentsStars1000(int totalNewStars);
    // Sends the total of stars to the leaderboard, only while signed in; nothing is kept for later.
    static void reportScoreUser(int score);
    // Tells the games service how to show the nine achievements and the leaderboard.
    static void describeGamesService(platform::GamesService& service);

    Constantes() = delete;

  private:
    static void checkThreeTiers(int n, const std::array<int, 3>& tiers,
                                const std::array<const std::string*, 3>& progressIds,
                                const std::array<const std::string*, 3>& unlockIds);
};

}  // namespace topple
