// A playback's bar on screen: where the replay is, and on a line of its own how to steer it. It
// sits at the foot of the play above the banner, clear of the top bar, the stage card and the
// Hint control in the other corner, and takes no tap: a recorded tap under it must reach what it
// reached in the play.
#pragma once

#include <string>

namespace platform {
class Scene;
class Text;
}  // namespace platform

namespace topple {

class ReplayBar {
  public:
    static constexpr const char* name = "ReplayCanvas";

    // Builds the bar on a canvas of its own over `scene`; returns the status line to write to.
    static platform::Text& build(platform::Scene& scene, const std::string& keys);

    ReplayBar() = delete;
};

}  // namespace topple
