// The achievement tiers of a player; see Achievements.h.
#include "server/Achievements.h"

#include <algorithm>

namespace topple::server {

// Turns a player's stored counters into a JSON array with one entry per tier, in the order of the
// table. Nothing is saved: progress and unlocking are worked out afresh from the record on each
// call.
nlohmann::json Achievements::of(const PlayerRecord& p) {
    struct Tier {
        const char* id;
        const char* counter;
        long long tier;
        long long value;
    };
    const Tier tiers[] = {
        {"last_bullet_5", "LAST_BULLET", 5, p.lastShotWins},
        {"last_bullet_20", "LAST_BULLET", 20, p.lastShotWins},
        {"destruction_100", "DESTRUCTION", 100, p.buildings},
        {"destruction_1000", "DESTRUCTION", 1000, p.buildings},
        {"destruction_2000", "DESTRUCTION", 2000, p.buildings},
        {"stars_stage_5", "STARS_3", 5, p.threeStarStages},
        {"stars_stage_50", "STARS_3", 50, p.threeStarStages},
        {"stars_stage_300", "STARS_3", 300, p.threeStarStages},
        {"stars_1000", "STARS", 1000, p.stars},
    };
    nlohmann::json out = nlohmann::json::array();
    for (const Tier& t : tiers) {
        // Only the progress is held between 0 and 100 per cent; value is reported as stored. With
        // 7 last-shot wins, the tier of 5 shows 100 and is unlocked, and the tier of 20 shows 35.
        const long long reached = std::clamp<long long>(t.value, 0, t.tier);
        out.push_back({{"id", t.id},
                       {"counter", t.counter},
                       {"tier", t.tier},
                       {"value", t.value},
                       {"progress", static_cast<double>(reached) * 100.0 / static_cast<double>(t.tier)},
                       {"unlocked", t.value >= t.tier}});
    }
    return out;
}

}  // namespace topple::server
