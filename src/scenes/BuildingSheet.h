// A developer's view, not a player's: every building of the game side by side, upright, seen the
// way the level camera sees them, each with its number and name (scripts/building-sheet draws it).
#pragma once

namespace platform {
class Scene;
}

namespace topple {

inline constexpr const char* buildingSheetSceneName = "BuildingSheet";

void buildBuildingSheet(platform::Scene& scene);

}  // namespace topple
