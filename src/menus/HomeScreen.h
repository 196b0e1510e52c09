// The home screen's play control: starts the furthest unlocked stage.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class HomeScreen : public platform::Cloneable<HomeScreen> {
public:
    HomeScreen();
    // Plays the furthest unlocked stage.
    void play();
};

}  // namespace topple
