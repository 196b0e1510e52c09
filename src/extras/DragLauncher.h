// The cup toss's drag-to-launch controller: a press anywhere starts a drag and holds the ball, the
// drag previews the launch, the release sends the ball opposite to the drag, harder the longer it
// was. The game's design calls it GameManager; that name stays as an alias.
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

class DragLauncher : public platform::Cloneable<DragLauncher> {
  public:
    DragLauncher() = default;
    DragLauncher(const DragLauncher& other);
    ~DragLauncher() override;

    // The first instance created in the run that still exists.
    static platform::Instance<DragLauncher> Instance;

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

// The name the game's design gives the cup toss's controller.
using GameManager = DragLauncher;

}  // namespace topple
