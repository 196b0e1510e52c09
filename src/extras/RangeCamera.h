// The arc range's camera: frames the launcher, the targets and the building whole at any window
// shape, with room above for the titles and below for the banner, and widens to keep every shell
// in flight in view, coming back once they have landed.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
}

namespace topple {

class RangeCamera : public platform::Cloneable<RangeCamera> {
  public:
    // Objects whose colliders (their own and their children's) stay in view, as they stood at start.
    std::vector<platform::GameObject*> keep;
    std::vector<platform::Vector3> keepPoints;  // and these world points
    std::string shellName = "Shell";            // the copies of the launcher's projectile
    float topShare = 0.22f;                     // of the view's height kept free at the top (titles, hint)
    float bottomShare = 0.12f;                  // and at the bottom (the banner)
    float sideMargin = 0.06f;                   // of the width, each side
    float follow = 3.0f;                        // how fast the view moves to its framing, per second
    float lookAhead = 0.4f;                     // seconds of a shell's flight framed ahead of it
    // The camera the launcher aims through, kept at the standing framing: a pointer held still
    // keeps its aim while the view widens after a shell.
    platform::Camera* aim = nullptr;

    void start() override;
    void update() override;

    // Points the view keeps at this moment: the standing scene's, and every shell in flight.
    std::vector<platform::Vector3> framed() const;
    // The framing that holds `points`: the camera's position and orthographic size.
    struct Framing {
        platform::Vector3 position;
        float size;
    };
    Framing framingOf(const std::vector<platform::Vector3>& points) const;

  private:
    platform::Camera* camera_ = nullptr;
    std::vector<platform::Vector3> standing_;
    bool settled_ = false;
};

}  // namespace topple
