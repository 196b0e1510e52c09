// The stage selection scene "LevelsScene": a title bar with the back control, the scrolling grid
// of stage cells run by levelsScript, the cell template and the loading cover.
#pragma once

namespace platform {
class Scene;
}

namespace topple {

void buildLevelsScene(platform::Scene& scene);

}  // namespace topple
