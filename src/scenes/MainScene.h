// The level scene "MainScene": camera with the level controller, ground, backgrounds, building
// anchors, cannon, ball template, sounds, impact relay and the heads-up display with its panels.
#pragma once

namespace platform {
class Scene;
}

namespace topple {

void buildMainScene(platform::Scene& scene);

}  // namespace topple
