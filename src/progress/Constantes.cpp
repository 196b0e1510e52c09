// Totals, the stage-start event and the achievement and leaderboard reports. Every reply of the
// games service is ignored: a lost report is resent by the next completed stage anyway.
#include "progress/Constantes.h"

#include <algorithm>
#include <climits>

#include "catalogue/HandleStages.h"
#include "platform/core/Log.h"
#include "platform/services/AnalyticsLog.h"
#include "platform/services/GamesService.h"
#include "platform/storage/ProgressStore.h"

namespace topple {

// Per run: each application starts signed out and with the stage list leading home.
platform::RunValue<bool> Constantes::isConnectedToGamesService{false};
platform::RunValue<bool> Constantes::FROM_HOME{true};

// The games-service identifiers, all in one place. The local service accepts any identifier;
// a deployment to an online service sets its own here.
const std::string Constantes::leaderboard = "leaderboard_total_stars";
// Identifiers without the progress prefix go through reportAchievement, which sends a flat 100
// percent once a counter stands on its target.
const std::string Constantes::id_last_bullet_5 = "achievement_last_bullet_5";
const std::string Constantes::id_last_bullet_20 = "achievement_last_bullet_20";
const std::string Constantes::id_destruction_100 = "achievement_destruction_100";
const std::string Constantes::id_destruction_1000 = "achievement_destruction_1000";
const std::string Constantes::id_destruction_2000 = "achievement_destruction_2000";
const std::string Constantes::id_stars_stage_5 = "achievement_stars_stage_5";
const std::string Constantes::id_stars_stage_50 = "achievement_stars_stage_50";
const std::string Constantes::id_stars_stage_300 = "achievement_stars_stage_300";
const std::string Constantes::id_stars_1000 = "achievement_stars_1000";
// These identifiers go through reportAchievementAndroid, which sends a percentage that grows with
// the counter. describeGamesService pairs each one with its unlock identifier, so a new
// achievement needs both.
const std::string Constantes::id_destruction_100_android = "progress_destruction_100";
const std::string Constantes::id_destruction_1000_android = "progress_destruction_1000";
const std::string Constantes::id_destruction_2000_android = "progress_destruction_2000";
const std::string Constantes::id_stars_stage_5_android = "progress_stars_stage_5";
const std::string Constantes::id_stars_stage_50_android = "progress_stars_stage_50";
const std::string Constantes::id_stars_stage_300_android = "progress_stars_stage_300";
const std::string Constantes::id_last_bullet_5_androi = "progress_last_bullet_5";
const std::string Constantes::id_last_bullet_20_android = "progress_last_bullet_20";
const std::string Constantes::id_stars_1000_android = "progress_stars_1000";

namespace {

// Progress is computed in single precision and widened only when handed to the service.
float percentOf(int counter, int tier) {
    // Callers pass only counters at or below the tier, so the result stays within 100: 3 of 5
    // gives 60. The tier must not be zero.
    return static_cast<float>(counter) * 100.0f / static_cast<float>(tier);
}

}  // namespace

// Stage numbers start at 0 and carry no padding, so stage 12 ends in "12". readsAsInteger accepts
// exactly this form, so the two must change together.
std::string Constantes::starsLevelKey(int stage) {
    return std::string(STARS_LEVEL) + std::to_string(stage);
}

bool Constantes::readsAsInteger(std::string_view key) {
    // The fixed counters must match in full; only the star keys are matched by prefix, below.
    for (const std::string_view k :
         {CURRENT_LEVEL, PLAY_LEVEL, NUMBER_LAUNCH, LAST_BULLET, DESTRUCTION, STARS_3})
        if (key == k) return true;
    if (!key.starts_with(STARS_LEVEL)) return false;
    const std::string_view digits = key.substr(STARS_LEVEL.size());
    // The empty check has to come first, because front() on an empty view is undefined. Nine
    // digits at most keep the number inside an int, and a leading zero is refused since
    // starsLevelKey never writes one: "0" and "12" pass, "07" does not. The number is not compared
    // with the stage count.
    return !digits.empty() && digits.size() <= 9 && (digits == "0" || digits.front() != '0') &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Constantes::getTotalStars() {
    const auto& store = platform::ProgressStore::current();
    // Summed wide: star keys set by hand may hold anything a 32-bit integer can.
    long long sum = 0;
    // A stage with no stored stars counts as 0, so a fresh store totals 0.
    for (int i = 0; i < HandleStages::stageCount; ++i) sum += store.getInt(starsLevelKey(i), 0);
    // A sum outside the int range stops at the nearest limit instead of wrapping to a wrong sign.
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// Widening one operand before the addition matters, as int overflow is undefined: INT_MAX plus 1
// stays INT_MAX, and a negative step stops at INT_MIN.
int Constantes::addCapped(int value, int step) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + step, INT_MIN, INT_MAX));
}

bool Constantes::getSoundOn() {
    // Sound is on until a setting is stored; after that, any text other than exactly "true" means
    // off.
    return platform::ProgressStore::current().getString(SOUND_ON, "true") == "true";
}

void Constantes::sendAnalyticsLog(int levelInt) {
    // Only listed milestone levels are logged. Nothing here remembers what was sent, so calling
    // again with the same level logs it again.
    if (std::find(analyticsMilestones.begin(), analyticsMilestones.end(), levelInt) ==
        analyticsMilestones.end())
        return;
    const auto result =
        platform::AnalyticsLog::current().logEvent("arrivee_level_" + std::to_string(levelInt));
    // The word and the service's own description, joined as they are: the line's form is fixed.
    if (!result) platform::Log::error("error" + result.error);
}

void Constantes::reportAchievementAndroid(std::string_view idAchievement, float progress) {
    platform::GamesService::current().reportProgress(idAchievement, static_cast<double>(progress),
                                                     [](bool) {});
}

// Uses the same service call as the progress reports, with the percentage fixed at complete.
void Constantes::reportAchievement(std::string_view idAchievement) {
    platform::GamesService::current().reportProgress(idAchievement, 100.0, [](bool) {});
}

void Constantes::checkNewAchievmenentsLastBullets() {
    const int n = platform::ProgressStore::current().getInt(LAST_BULLET, 0);
    // Only one tier is reported at a time, unlike checkThreeTiers: 5 sends 100 percent and the
    // unlock for the first tier, while 6 sends 30 percent for the second. Past 20 nothing is sent.
    if (n <= 5) {
        reportAchievementAndroid(id_last_bullet_5_androi, percentOf(n, 5));
        if (n == 5) reportAchievement(id_last_bullet_5);
    } else if (n <= 20) {
        reportAchievementAndroid(id_last_bullet_20_android, percentOf(n, 20));
        if (n == 20) reportAchievement(id_last_bullet_20);
    }
}

// The three arrays are parallel, and the tiers must ascend for the search below to find the right
// starting tier.
void Constantes::checkThreeTiers(int n, const std::array<int, 3>& tiers,
                                 const std::array<const std::string*, 3>& progressIds,
                                 const std::array<const std::string*, 3>& unlockIds) {
    // The first tier the counter has not passed, and every tier above it, gets progress.
    for (std::size_t first = 0; first < tiers.size(); ++first) {
        if (n > tiers[first]) continue;
        // With tiers 100, 1000 and 2000, a counter of 150 skips the first and sends 15 and 7.5
        // percent to the other two.
        for (std::size_t t = first; t < tiers.size(); ++t)
            reportAchievementAndroid(*progressIds[t], percentOf(n, tiers[t]));
        // The inner loop has already covered the higher tiers; going on would report them again.
        break;
    }
    // The unlock follows the progress report, so a counter of exactly 1000 sends 100 percent to
    // the second tier's progress identifier, then its unlock.
    for (std::size_t t = 0; t < tiers.size(); ++t)
        if (n == tiers[t]) reportAchievement(*unlockIds[t]);
}

void Constantes::checkNewAchievmenentsDestruction() {
    checkThreeTiers(platform::ProgressStore::current().getInt(DESTRUCTION, 0), {100, 1000, 2000},
                    {&id_destruction_100_android, &id_destruction_1000_android, &id_destruction_2000_android},
                    {&id_destruction_100, &id_destruction_1000, &id_destruction_2000});
}

void Constantes::checkNewAchievmenentsStars() {
    checkThreeTiers(platform::ProgressStore::current().getInt(STARS_3, 0), {5, 50, 300},
                    {&id_stars_stage_5_android, &id_stars_stage_50_android, &id_stars_stage_300_android},
                    {&id_stars_stage_5, &id_stars_stage_50, &id_stars_stage_300});
}

void Constantes::checkNewAchievmenentsStars1000(int totalNewStars) {
    if (totalNewStars > 1000) return;
    // A total of 250 stars reports 25 percent.
    reportAchievementAndroid(id_stars_1000_android, percentOf(totalNewStars, 1000));
    if (totalNewStars == 1000) reportAchievement(id_stars_1000);
}

void Constantes::reportScoreUser(int score) {
    // A score that arrives while signed out is dropped here, not queued. The achievement reports
    // do not consult this flag.
    if (!isConnectedToGamesService) return;
    platform::GamesService::current().reportScore(static_cast<std::int64_t>(score), leaderboard, [](bool) {});
}

void Constantes::describeGamesService(platform::GamesService& service) {
    using Info = platform::GamesService::AchievementInfo;
    // Each entry lists the progress identifier, then the unlock identifier, so both kinds of
    // report belong to one described achievement. The numbers in the texts repeat the tiers in the
    // check methods and must be changed with them.
    service.describeAchievements({
        Info{"Sure shot", "Win 5 stages with your last shot", {id_last_bullet_5_androi, id_last_bullet_5}},
        Info{"Nerves of steel",
             "Win 20 stages with your last shot",
             {id_last_bullet_20_android, id_last_bullet_20}},
        Info{"Wrecker", "Knock down 100 buildings", {id_destruction_100_android, id_destruction_100}},
        Info{"Demolition crew",
             "Knock down 1000 buildings",
             {id_destruction_1000_android, id_destruction_1000}},
        Info{"City planner", "Knock down 2000 buildings", {id_destruction_2000_android, id_destruction_2000}},
        Info{"Rising star", "Earn three stars on 5 stages", {id_stars_stage_5_android, id_stars_stage_5}},
        Info{"Star collector",
             "Earn three stars on 50 stages",
             {id_stars_stage_50_android, id_stars_stage_50}},
        Info{"Perfectionist",
             "Earn three stars on 300 stages",
             {id_stars_stage_300_android, id_stars_stage_300}},
        Info{"Stargazer", "Collect 1000 stars in all", {id_stars_1000_android, id_stars_1000}},
    });
    service.describeLeaderboard(leaderboard, "Total stars");
}

}  // namespace topple
