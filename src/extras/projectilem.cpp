// Aim, preview, facing and firing of the arc-preview launcher.
#include "extras/projectilem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Ballistics.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"

namespace topple {

using platform::Vector3;

void projectilem::start() {
    if (!cam) cam = platform::Camera::main();
    if (lineVisual)
        lineVisual->positions.assign(static_cast<size_t>(std::max(lineSegment, 0)), Vector3(0.0f));
}

void projectilem::update() {
    LaunchProjectile();
}

Vector3 projectilem::CalculateVelocty(const Vector3& target, const Vector3& origin, float time) {
    const Vector3 d = target - origin;
    const platform::Ballistics::Horizontal h = platform::Ballistics::horizontal(d, directionThreshold);
    const float s = h.distance;
    const Vector3 u = h.direction;
    const float gy = std::fabs(platform::Physics::gravity().y);
    return Vector3(u.x * (s * time), d.y / time + gy * lift * time, u.z * (s * time));
}

Vector3 projectilem::CalculatePosInTime(const Vector3& vo, const Vector3& from, float time) {
    const float gy = std::fabs(platform::Physics::gravity().y);
    return Vector3(vo.x * time + from.x, vo.y * time + time * time * (gy * previewGravity) + from.y,
                   vo.z * time + from.z);
}

float projectilem::firstContact(const Vector3& vo, const Vector3& from) {
    // Marched in short steps, each a ray from one predicted point to the next: the first solid
    // thing met ends the flight (the ground at the latest). Shells in flight are not solid to it.
    Vector3 at = from;
    for (float t = previewStep; t <= longestFlight; t += previewStep) {
        const Vector3 next = CalculatePosInTime(vo, from, t);
        if (next.y < lowestPoint) return t;  // past the ground's edge, falling for good
        const Vector3 step = next - at;
        const float length = glm::length(step);
        platform::RaycastHit hit;
        if (length > 0 && platform::Physics::raycast({at, step / length}, hit, length))
            return t - previewStep + previewStep * (hit.distance / length);
        at = next;
    }
    return longestFlight;
}

void projectilem::Visualize(const Vector3& vo) {
    if (!lineVisual || !shootPoint) return;
    const Vector3 from = shootPoint->position();
    // The whole flight, from the shoot point to where the shell would first strike.
    flight_ = firstContact(vo, from);
    const int points = std::max(lineSegment, 0);
    lineVisual->positions.resize(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        const float share = points > 1 ? static_cast<float>(i) / static_cast<float>(points - 1) : 0.0f;
        lineVisual->positions[static_cast<size_t>(i)] = CalculatePosInTime(vo, from, flight_ * share);
    }
}

void projectilem::LaunchProjectile() {
    if (!cam) cam = platform::Camera::main();
    if (!cam || !shootPoint) return;
    const platform::Vector2 pointer = platform::Input::mousePosition();
    target_ = cam->screenToWorldPoint(Vector3(pointer, 0));
    if (cursor) cursor->setActive(true);
    const Vector3 origin = shootPoint->position();
    vo_ = CalculateVelocty(target_, origin, flightTime);
    Visualize(vo_);
    // A zero velocity has no direction to face: the launcher keeps its last facing.
    if (glm::length(vo_) > 0)
        gameObject().transform().setRotation(platform::lookRotation(vo_, Vector3(0, 1, 0)));

    if (!platform::Input::getMouseButtonDown(0)) return;
    if (!projectile) {
        platform::Log::error("projectilem: no projectile template");
        return;
    }
    platform::GameObject& copy = platform::SceneManager::instantiate(projectile->gameObject());
    copy.transform().setPositionAndRotation(origin, platform::Quaternion(1, 0, 0, 0));
    copy.setLayer(platform::GameObject::ignoreRaycastLayer);  // the next arcs pass through it
    copy.setActive(true);
    if (auto* body = copy.getComponent<platform::Rigidbody>()) body->setVelocity(vo_);
    shots_.push_back({platform::Time::time(), origin, vo_});
}

}  // namespace topple
