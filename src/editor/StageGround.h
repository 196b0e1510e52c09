// Where buildings may stand on the level's ground: each building's footprint, the anchors the
// level uses for one to four buildings, the cannon's clear space and the cannon's reach.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "level/CustomStage.h"

namespace topple {

class StageGround {
  public:
    static constexpr int buildingCount = 54;

    // Half the building's extent on the ground, in its own frame before any turn.
    struct Footprint {
        float halfX = 0;
        float halfZ = 0;
        float height = 0;  // of its highest point, for drawing it small
    };
    // A rectangle on the ground, world x and z offset from the play plane.
    struct Area {
        float minX, maxX, minZ, maxZ;
        bool overlaps(const Area& other, float slack) const;
        bool inside(const Area& other, float slack) const;
    };

    // The cannon's clear space and the reach, in the same frame as the buildings' places.
    static constexpr Area cannonSpace{-30.3f, -23.3f, -4.0f, 4.0f};
    static constexpr Area reach{-22.0f, 60.0f, -10.0f, 10.0f};
    // Buildings that only touch (the catalogue's four wide ones stand side by side) do not overlap.
    static constexpr float slack = 0.05f;

    explicit StageGround(const std::array<Footprint, buildingCount>& footprints) : footprints_(footprints) {}
    // The footprints read from the building templates in `buildingsDir` (N.json); nothing, with one
    // error line, when a template cannot be read.
    static std::optional<StageGround> fromTemplates(const std::filesystem::path& buildingsDir);

    // The footprints of the game's own templates (the asset root's Buildings/), read once; null,
    // with one error line, when they cannot be read.
    static const StageGround* standard();

    const Footprint& footprint(int number) const { return footprints_[static_cast<size_t>(number)]; }
    // Where the building stands on the ground, turned as it is.
    Area area(const CustomStage::Building& building) const;

    // The ground x of the level's anchors for `count` buildings (1 to 4), first to fourth.
    static std::vector<float> anchors(int count);

    // What is wrong with building `index` of `buildings` where it stands ("overlaps building 0",
    // "stands out of the cannon's reach"), or empty. Numbers are assumed valid.
    std::string fault(const std::vector<CustomStage::Building>& buildings, std::size_t index) const;

  private:
    std::array<Footprint, buildingCount> footprints_;
};

}  // namespace topple
