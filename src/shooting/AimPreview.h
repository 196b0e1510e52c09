// The path shown while aiming: a dotted arc along the ball's one-second flight from the muzzle,
// ending in a marker where the ball would first meet something, so an obstruction shows before
// the shot. The cannon hands it each frame's launch; the prediction is BallPath's.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "shooting/BallPath.h"

namespace platform {
class GameObject;
}

namespace topple {

class AimPreview : public platform::Cloneable<AimPreview> {
  public:
    static constexpr float dotSpacing = 2.0f;  // metres between dots along the path
    static constexpr int maxDots = 48;
    // A marker this close to the aim point means the path is clear; further, it is blocked short.
    static constexpr float clearWithin = 2.5f;

    std::vector<platform::GameObject*> dots;  // the pool, hidden when not needed
    platform::GameObject* endMarker = nullptr;
    BallPath::Reach reach;

    // Draws the path of a ball leaving `muzzle` with `velocity` towards `aim`.
    void show(const platform::Vector3& muzzle, const platform::Vector3& velocity,
              const platform::Vector3& aim);
    void hide();
    bool showing() const { return showing_; }

    // The last path drawn, for the run report: the dots, and where and on what it ends.
    struct Drawn {
        std::vector<platform::Vector3> dots;
        std::optional<BallPath::Contact> contact;
        platform::Vector3 aim{0.0f};
        bool blocked = false;  // ends short of the aim point
    };
    const std::optional<Drawn>& lastDrawn() const { return drawn_; }

  private:
    bool showing_ = false;
    std::optional<Drawn> drawn_;
};

}  // namespace topple
