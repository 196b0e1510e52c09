// The level scene's panel for a stage that cannot be played because a building it names could
// not be loaded: what went wrong, that the save is untouched, and the way back.
#pragma once

namespace platform {
class Scene;
class Transform;
}  // namespace platform

namespace topple {
class manager;

// Builds the (inactive) panel under the HUD's canvas root and hands it to `level`.
void buildUnplayableStagePanel(platform::Scene& scene, manager& level, platform::Transform& root);

}  // namespace topple
