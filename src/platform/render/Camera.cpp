// Camera projection and the screen/world conversions that aiming and the renderer share.
#include "platform/render/Camera.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Screen.h"

namespace platform {
namespace {
// The first match in the order the scene lists its cameras wins, so a second camera with the same
// tag is ignored while the first stays enabled.
Camera* firstMainCamera(const Scene& scene) {
    for (Camera* c : scene.findObjectsOfType<Camera>())
        if (c->enabled() && c->gameObject().compareTag("MainCamera")) return c;
    return nullptr;
}
}  // namespace

// Read from the current screen size on each call: a rect of 0.5, 0, 0.5, 1 on a 1920 by 1080
// screen gives 960, 0, 960, 1080.
Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    // A set aspect of zero or less counts as unset, which keeps the divisions by it in
    // worldToScreenPoint finite.
    if (aspect_ && *aspect_ > 0.0f) return *aspect_;
    const Rect r = pixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Camera* Camera::main() {
    if (!Application::exists()) return nullptr;
    if (Camera* c = firstMainCamera(SceneManager::persistentScene())) return c;
    return firstMainCamera(SceneManager::activeScene());
}

Matrix4 Camera::cameraToWorld() const {
    const Transform& t = transform();
    // Normalized first, because a quaternion off unit length would bring scale or skew into the
    // matrix.
    return glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(glm::normalize(t.rotation()));
}

Matrix4 Camera::viewMatrix() const {
    // Camera space has +z forward; OpenGL eye space looks down -z.
    return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(cameraToWorld());
}

Matrix4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic()) {
        // With a size of 5 and an aspect of 2 the view spans -10 to 10 across and -5 to 5 up.
        const float h = orthographicSize, w = orthographicSize * a;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

// Screen pixels to the viewport's -1..1 square.
static Vector2 toViewport(const Rect& px, Vector2 screen) {
    // An empty viewport divides by 1 instead of 0.
    const float w = px.width > 0 ? px.width : 1.0f, h = px.height > 0 ? px.height : 1.0f;
    return {(screen.x - px.x) / w * 2.0f - 1.0f, (screen.y - px.y) / h * 2.0f - 1.0f};
}

Vector3 Camera::screenToWorldPoint(const Vector3& screen) const {
    const Vector2 v = toViewport(pixelRect(), Vector2(screen));
    const float depth = screen.z;
    Vector3 local;
    if (orthographic()) {
        local = {v.x * orthographicSize * aspect(), v.y * orthographicSize, depth};
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // The view's half height grows with distance: at 60 degrees and depth 10 it is 10 *
        // tan(30), about 5.77. At depth 0 every pixel gives the camera's own position.
        local = {v.x * tanHalf * aspect() * depth, v.y * tanHalf * depth, depth};
    }
    return Vector3(cameraToWorld() * Vector4(local, 1.0f));
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
    // Not viewMatrix, which flips z: here a point in front keeps a positive z, the distance
    // returned.
    const Vector3 local = Vector3(glm::inverse(cameraToWorld()) * Vector4(world, 1.0f));
    Vector2 v;
    if (orthographic()) {
        v = {local.x / (orthographicSize * aspect()), local.y / orthographicSize};
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // A point in the camera's plane has no screen position; keep it finite.
        const float z = std::abs(local.z) > 1e-6f ? local.z : 1e-6f;
        // Behind the camera z is negative, so the division mirrors x and y; callers must check the
        // returned z before using the pixel.
        v = {local.x / (z * tanHalf * aspect()), local.y / (z * tanHalf)};
    }
    const Rect px = pixelRect();
    return {px.x + (v.x + 1.0f) * 0.5f * px.width, px.y + (v.y + 1.0f) * 0.5f * px.height, local.z};
}

Ray Camera::screenPointToRay(const Vector2& screen) const {
    const Matrix4 toWorld = cameraToWorld();
    const Vector2 v = toViewport(pixelRect(), screen);
    Ray ray;
    if (orthographic()) {
        const Vector3 local{v.x * orthographicSize * aspect(), v.y * orthographicSize, nearClipPlane};
        ray.origin = Vector3(toWorld * Vector4(local, 1.0f));
        // Orthographic rays are parallel, so only the origin depends on the pixel; w = 0 leaves
        // the camera's position out of the direction.
        ray.direction = glm::normalize(Vector3(toWorld * Vector4(0, 0, 1, 0)));
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        const Vector3 local{v.x * tanHalf * aspect() * nearClipPlane, v.y * tanHalf * nearClipPlane,
                            nearClipPlane};
        ray.origin = Vector3(toWorld * Vector4(local, 1.0f));
        // The camera sits at the local origin, so the near plane point is also the direction; this
        // needs a nonzero nearClipPlane, as a zero vector cannot be normalized.
        ray.direction = glm::normalize(Vector3(toWorld * Vector4(local, 0.0f)));
    }
    return ray;
}

}  // namespace platform
