// Lays out the settings screen over a canvas: one row per setting, its name on the left and
// its control on the right, and Done at the foot.
#pragma once

namespace platform {
class Scene;
class Transform;
}  // namespace platform

namespace topple {

class BackKey;
class SettingsScreen;

// The screen of `settings`, hidden, on top of everything built under root so far. Escape closes
// it first when back is given.
void buildSettingsScreen(platform::Scene& scene, platform::Transform& root, SettingsScreen& settings,
                         BackKey* back);

}  // namespace topple
