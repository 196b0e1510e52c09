// The view turns about the vertical only, so framing is done along the camera's right axis and
// the world's up; depth plays no part in an orthographic view.
#include "extras/RangeCamera.h"

#include <algorithm>

#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/fracture/LifeTimer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace topple {

using platform::Vector3;

namespace {
void collidersUnder(const platform::GameObject& o, std::vector<Vector3>& out) {
    if (const auto* c = o.getComponent<platform::Collider>()) {
        const platform::Bounds b = c->bounds();
        out.push_back(b.min);
        out.push_back(b.max);
        out.emplace_back(b.min.x, b.max.y, b.max.z);
        out.emplace_back(b.max.x, b.min.y, b.min.z);
    }
    for (const platform::Transform* child : o.transform().children())
        collidersUnder(child->gameObject(), out);
}
}  // namespace

void RangeCamera::start() {
    camera_ = gameObject().getComponent<platform::Camera>();
    standing_ = keepPoints;
    for (const platform::GameObject* o : keep)
        if (o) collidersUnder(*o, standing_);
    if (!camera_ || standing_.empty()) return;
    const Framing f = framingOf(standing_);
    camera_->transform().setPosition(f.position);
    camera_->orthographicSize = f.size;
}

std::vector<Vector3> RangeCamera::framed() const {
    std::vector<Vector3> points = standing_;
    // Shells are the objects of that name with a life timer; one still moving and clear of the ground is in
    // flight (one rolling on it is not: it has landed).
    for (platform::LifeTimer* timer :
         platform::SceneManager::activeScene().findObjectsOfType<platform::LifeTimer>()) {
        const platform::GameObject& shell = timer->gameObject();
        if (!shell.activeInHierarchy() || shell.name() != shellName) continue;
        const auto* body = shell.getComponent<platform::Rigidbody>();
        const Vector3 at = shell.transform().position();
        if (!body || glm::length(body->velocity()) <= 1.0f || at.y <= 1.0f || at.y >= 400.0f) continue;
        points.push_back(at);
        points.push_back(at +
                         body->velocity() * lookAhead);  // where it is heading, so it never leads the view
    }
    return points;
}

RangeCamera::Framing RangeCamera::framingOf(const std::vector<Vector3>& points) const {
    const platform::Transform& view = camera_->transform();
    const Vector3 right = view.right();
    const Vector3 origin = view.position();
    float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
    for (const Vector3& p : points) {
        const float u = glm::dot(p - origin, right);
        uMin = std::min(uMin, u), uMax = std::max(uMax, u);
        vMin = std::min(vMin, p.y), vMax = std::max(vMax, p.y);
    }
    const float aspect = std::max(camera_->aspect(), 0.1f);
    const float height = std::max((vMax - vMin) / (1.0f - topShare - bottomShare),
                                  (uMax - uMin) * (1.0f + 2 * sideMargin) / aspect);
    const float bottom = vMin - bottomShare * height;
    const float middle = (uMin + uMax) * 0.5f;
    Vector3 at = origin + right * middle;
    at.y = bottom + height * 0.5f;
    return {at, height * 0.5f};
}

void RangeCamera::update() {
    if (!camera_ || standing_.empty()) return;
    if (aim) {
        const Framing still = framingOf(standing_);
        aim->transform().setPositionAndRotation(still.position, camera_->transform().rotation());
        aim->orthographicSize = still.size;
    }
    const Framing f = framingOf(framed());
    // Eased, so a shell's launch widens the view smoothly and its landing brings it back; wider
    // goes faster than back, so that a shell on its way up stays inside.
    const float rate = f.size > camera_->orthographicSize ? follow * 3 : follow;
    // The first frame takes the framing whole: the screen's shape may not be known at start.
    const float k = settled_ ? std::min(1.0f, platform::Time::unscaledDeltaTime() * rate) : 1.0f;
    settled_ = true;
    camera_->transform().setPosition(glm::mix(camera_->transform().position(), f.position, k));
    camera_->orthographicSize += (f.size - camera_->orthographicSize) * k;
}

}  // namespace topple
