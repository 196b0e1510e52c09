// Points the impact relay at the newest strike: it stands back along the view direction from
// the point where the ball touched a piece and looks at it, so its chunk ray meets that building.
#pragma once

#include "platform/core/Component.h"

namespace platform {
class Transform;
}

namespace topple {

class RelayAim : public platform::Cloneable<RelayAim> {
public:
    platform::Transform* view = nullptr;  // the camera whose direction the relay takes
    float standOff = 60.0f;               // metres in front of the strike point

    void update() override;
};

}  // namespace topple
