// A scene without a main camera is left as it is. The fit works in shares of the screen, which
// an orthographic camera of fixed aspect maps linearly from the world.
#include "menus/adjustCamera.h"

#include <algorithm>

#include "platform/core/Rect.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace topple {

using platform::Vector3;

float adjustCamera::aspectFor(float screenAspect) {
    return screenAspect > widestFixed ? screenAspect : aspect;
}

namespace {
float screenAspect() {
    return static_cast<float>(platform::Screen::width()) /
           static_cast<float>(std::max(1, platform::Screen::height()));
}
}  // namespace

void adjustCamera::start() {
    if (platform::Camera* camera = platform::Camera::main()) camera->setAspect(aspectFor(screenAspect()));
}

void adjustCamera::update() {
    if (platform::Camera* camera = platform::Camera::main()) camera->setAspect(aspectFor(screenAspect()));
}

namespace {
struct Extent {
    float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
};
Extent extentOf(const platform::Camera& camera, const std::vector<Vector3>& points) {
    const platform::Rect r = camera.pixelRect();
    Extent e;
    for (const Vector3& p : points) {
        const Vector3 s = camera.worldToScreenPoint(p);
        const float u = (s.x - r.x) / r.width, v = (s.y - r.y) / r.height;
        e.u0 = std::min(e.u0, u);
        e.u1 = std::max(e.u1, u);
        e.v0 = std::min(e.v0, v);
        e.v1 = std::max(e.v1, v);
    }
    return e;
}
}  // namespace

void adjustCamera::fitView(platform::Camera& camera, const std::vector<Vector3>& points, Frame frame) {
    if (points.empty() || !camera.orthographic()) return;
    const platform::Rect r = camera.pixelRect();
    if (r.width <= 0 || r.height <= 0) return;
    // In the 0.6 region: a wider aspect later shows all of it and more, never less.
    const float taken = camera.aspect();
    camera.setAspect(aspect);
    fitIn(camera, points, frame);
    camera.setAspect(taken);
}

void adjustCamera::fitIn(platform::Camera& camera, const std::vector<Vector3>& points, Frame frame) {
    const platform::Rect r = camera.pixelRect();
    Extent e = extentOf(camera, points);
    if (e.u0 >= frame.left && e.u1 <= frame.right && e.v0 >= frame.bottom && e.v1 <= frame.top) return;

    // Widen first, about the middle of the view, until the points span no more than the frame.
    const float grow = std::max(
        {1.0f, (e.u1 - e.u0) / (frame.right - frame.left), (e.v1 - e.v0) / (frame.top - frame.bottom)});
    if (grow > 1.0f) {
        camera.orthographicSize *= grow * 1.001f;
        e = extentOf(camera, points);
    }

    // Then slide the view until they lie inside it. One screen share is this many world units
    // along the camera's right and up.
    platform::Transform& t = camera.transform();
    const Vector3 origin = camera.screenToWorldPoint({r.x, r.y, 10});
    const Vector3 alongU = camera.screenToWorldPoint({r.x + r.width, r.y, 10}) - origin;
    const Vector3 alongV = camera.screenToWorldPoint({r.x, r.y + r.height, 10}) - origin;
    const float du = e.u0 < frame.left ? e.u0 - frame.left : e.u1 > frame.right ? e.u1 - frame.right : 0.0f;
    const float dv = e.v0 < frame.bottom ? e.v0 - frame.bottom : e.v1 > frame.top ? e.v1 - frame.top : 0.0f;
    t.setPosition(t.position() + alongU * du + alongV * dv);
}

}  // namespace topple
