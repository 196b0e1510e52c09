// The drag-to-launch controller: a press anywhere starts a drag and holds the ball, the drag
// previews the launch, the release sends the ball opposite to the drag, harder the longer it was.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
}

namespace topple {

class Ball;
class Trajectory;

class GameManager : public platform::Cloneable<GameManager> {
  public:
    GameManager() = default;
    GameManager(const GameManager& other);
    ~GameManager() override;

    // The first instance created in the run that still exists.
    static platform::Instance<GameManager> Instance;

    platform::Camera* cam = nullptr;
    Ball* ball = nullptr;
    Trajectory* trajectory = nullptr;
    float pushForce = 4.0f;  // force per world unit of drag
    bool isDragging = false;
    platform::Vector2 startPoint{0.0f};
    platform::Vector2 endPoint{0.0f};
    platform::Vector2 direction{0.0f};
    platform::Vector2 force{0.0f};  // kept after a launch: a drag with no frame of its own reuses it
    float distance = 0;

    void awake() override;
    void start() override;
    void update() override;

    // Each release, for the run report: game time, where the ball was and the force it got.
    struct Launch {
        float t;
        platform::Vector3 from;
        platform::Vector2 force;
    };
    const std::vector<Launch>& launches() const { return launches_; }

  private:
    void OnDragStart();
    void OnDrag();
    void OnDragEnd();
    platform::Vector2 pointerInWorld() const;

    std::vector<Launch> launches_;
};

}  // namespace topple
