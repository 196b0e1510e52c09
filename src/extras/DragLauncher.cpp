// Reading the drag and launching the ball.
#include "extras/DragLauncher.h"

#include <glm/geometric.hpp>

#include "extras/Ball.h"
#include "extras/Trajectory.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace topple {

using platform::Vector2;

platform::Instance<DragLauncher> DragLauncher::Instance;

// A copy is a new instance: it takes the fields, not the drag in progress or the launches.
DragLauncher::DragLauncher(const DragLauncher& other)
    : Cloneable<DragLauncher>(other),
      ball(other.ball),
      trajectory(other.trajectory),
      pushForce(other.pushForce) {}

DragLauncher::~DragLauncher() {
    // A destroyed instance counts as none, so the next one created takes its place.
    Instance.withdraw(*this);
}

void DragLauncher::awake() {
    if (!Instance) Instance.publish(*this);
}

void DragLauncher::start() {
    cam = platform::Camera::main();
    if (ball) ball->DesactivateRb();
}

void DragLauncher::update() {
    if (platform::Input::getMouseButtonDown(0)) {
        isDragging = true;
        OnDragStart();
    }
    if (platform::Input::getMouseButtonUp(0)) {
        isDragging = false;
        OnDragEnd();
    }
    if (isDragging) OnDrag();
}

Vector2 DragLauncher::pointerInWorld() const {
    const platform::Camera* c = cam ? cam : platform::Camera::main();
    if (!c) return Vector2(0.0f);
    return Vector2(c->screenToWorldPoint(platform::Vector3(platform::Input::mousePosition(), 0)));
}

void DragLauncher::OnDragStart() {
    if (ball) ball->DesactivateRb();
    startPoint = pointerInWorld();
    if (trajectory) trajectory->Show();
}

void DragLauncher::OnDrag() {
    endPoint = pointerInWorld();
    const Vector2 d = startPoint - endPoint;
    distance = glm::length(d);
    direction = distance > 1e-5f ? d / distance : Vector2(0.0f);
    force = direction * distance * pushForce;
    if (trajectory && ball) trajectory->UpdateDots(ball->pos(), force);
}

void DragLauncher::OnDragEnd() {
    if (ball) {
        ball->ActivateRb();
        ball->Push(force);
        launches_.push_back({platform::Time::time(), ball->pos(), force});
    }
    if (trajectory) trajectory->Hide();
}

}  // namespace topple
