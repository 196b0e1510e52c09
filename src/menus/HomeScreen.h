// The home screen's controls: play the furthest unlocked stage, open the stage list or the
// privacy policy.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class HomeScreen : public platform::Cloneable<HomeScreen> {
  public:
    HomeScreen();
    // Plays the furthest unlocked stage.
    void play();
    // Opens the stage list; its back control returns here.
    void stages();
    // Opens the privacy policy.
    void policy();
};

}  // namespace topple
