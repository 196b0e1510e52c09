// The dotted preview of the drag-to-launch ball: a row of shrinking dots placed along the path
// the ball would take from its position with the drag's force as its first velocity.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace topple {

class Trajectory : public platform::Cloneable<Trajectory> {
  public:
    Trajectory() = default;
    Trajectory(const Trajectory& other);

    int dotsNumber = 0;
    platform::GameObject* dotsParent = nullptr;  // shows or hides the whole preview
    platform::GameObject* dotPrefab = nullptr;   // the dot that is copied
    float dotSpacing = 0.1f;                     // seconds between consecutive dots
    float dotMinScale = 0.1f;                    // 0.01 .. 0.3: the dots stop shrinking below it
    float dotMaxScale = 0.6f;                    // 0.3 .. 1: the first dot's scale
    std::vector<platform::Transform*> dotsList;
    platform::Vector2 pos{0.0f};  // working value: the dot being placed
    float timeStamp = 0;          // working value: its time

    void start() override;
    // Places the dots for a launch from ballPos with forceApplied as the first velocity.
    void UpdateDots(const platform::Vector3& ballPos, const platform::Vector2& forceApplied);
    void Show();
    void Hide();

  private:
    void PrepareDots();
};

}  // namespace topple
