// Points the impact relay at the newest strike: it stands a few metres back along the shot's
// line from the muzzle to the point where the ball touched a piece, and looks along that line,
// so its chunk ray meets the piece that was struck, on whichever face the ball met it.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Transform;
}

namespace topple {

class RelayAim : public platform::Cloneable<RelayAim> {
public:
    platform::Transform* muzzle = nullptr;  // where the shots come from
    float standOff = 3.0f;                  // metres before the strike point

    void update() override;
};

}  // namespace topple
