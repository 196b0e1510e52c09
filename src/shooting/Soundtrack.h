// The game's music: the menu theme on every screen, the stage theme in play, at the player's
// music volume, ducked under a video and silent while the sound setting is off.
#pragma once

#include <string>

#include "platform/core/Component.h"

namespace topple {

class Soundtrack : public platform::Cloneable<Soundtrack> {
  public:
    static constexpr const char* menuTheme = "menu";
    static constexpr const char* stageTheme = "stage";
    // A video plays its own sound: the music stays under it at this share of its volume.
    static constexpr float duckedShare = 0.25f;

    void update() override;

    // The theme a scene plays ("" for none: the boot screen, which lasts a frame).
    static std::string themeFor(const std::string& scene);

  private:
    int frames_ = 0;
};

}  // namespace topple
