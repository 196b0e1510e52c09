// The words a watched win ends with, over the world still standing: "That was your winning play",
// and the choices Watch again and Back.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Scene;
}

namespace topple {

class WatchEndPanel : public platform::Cloneable<WatchEndPanel> {
  public:
    enum class Choice { None, Again, Back };

    WatchEndPanel();
    void again() { choice = Choice::Again; }
    void back() { choice = Choice::Back; }
    Choice choice = Choice::None;

    // Puts the panel on a canvas of its own above the scene's, shown at once.
    static WatchEndPanel& build(platform::Scene& scene);
};

}  // namespace topple
