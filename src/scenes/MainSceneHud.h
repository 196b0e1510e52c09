// The level scene's heads-up display: the top bar, the stage card and one builder per panel,
// each wiring its controls to the level controller by method name.
#pragma once

namespace platform {
class Scene;
class Transform;
}  // namespace platform

namespace topple {

class ImpactRelay;
class SettingsScreen;
class manager;

namespace hud {

// Stars, stage numbers, the goal bar ("fallen / needed"), shots left and the pause control.
void buildTopBar(platform::Scene& scene, platform::Transform& root, manager& level);
// The card that shows the stage's star shot limits as play begins; it never takes a tap.
void buildStageCard(platform::Scene& scene, platform::Transform& root, manager& level);
// The badge that shows at the moment of completion, before the completion panel.
void buildCompletionPicture(platform::Scene& scene, platform::Transform& root, manager& level);
// Pause: sound switch, the settings screen, restart, stage list, home, resume.
void buildSettingsPanel(platform::Scene& scene, platform::Transform& root, manager& level,
                        SettingsScreen& settings);
// Out of shots: restart, the watch-video control while a video is ready, stage list and home.
void buildOutOfShotsPanel(platform::Scene& scene, platform::Transform& root, manager& level);
// Stars earned, shots used, next stage, watch it, replay, stage list and home.
void buildCompletionPanel(platform::Scene& scene, platform::Transform& root, manager& level);
// After the last stage: the star total and the way to the stage list.
void buildFinishedPanel(platform::Scene& scene, platform::Transform& root, manager& level);
void buildLoading(platform::Scene& scene, platform::Transform& root, manager& level);
// A developer's notice that the impact relay throws objects instead of breaking buildings.
void buildDevNotice(platform::Scene& scene, platform::Transform& root, ImpactRelay& relay);

// The whole display, panels in drawing order.
void buildHud(platform::Scene& scene, manager& level, ImpactRelay& relay);

}  // namespace hud
}  // namespace topple
