// The extras: a list of the two extra launchers, the arc range ("RangeScene") where a lobbing
// launcher with a drawn arc knocks at targets and a small building, and the cup toss ("CupScene"),
// a 2D drag-and-release throw of a ball into a cup.
#pragma once

namespace platform {
class Scene;
}

namespace topple {

void buildExtrasScene(platform::Scene& scene);
void buildRangeScene(platform::Scene& scene);
void buildCupScene(platform::Scene& scene);

}  // namespace topple
