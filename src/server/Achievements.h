// The nine achievement tiers, as a player's verified plays have advanced them: last-shot wins
// (5, 20), buildings knocked down (100, 1000, 2000), three-star stages (5, 50, 300) and the total
// of stars (1000).
#pragma once

#include <nlohmann/json.hpp>

#include "server/GamesStore.h"

namespace topple::server {

class Achievements {
  public:
    // [{"id", "counter", "tier", "value", "progress" (0 to 100), "unlocked"}, …] in the game's order.
    static nlohmann::json of(const PlayerRecord& player);
};

}  // namespace topple::server
