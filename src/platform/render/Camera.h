// A camera: projection, viewport and the conversions between screen pixels and the world.
// It looks along its transform's forward (+z), with its transform's right (+x) to the screen's right.
#pragma once

#include <optional>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/core/Rect.h"

namespace platform {

class Camera : public Cloneable<Camera> {
  public:
    enum class Projection { Perspective, Orthographic };

    Projection projection = Projection::Perspective;
    float orthographicSize = 5.0f;  // half the view's height in world units (orthographic)
    float fieldOfView = 60.0f;      // vertical, in degrees (perspective)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0, 0, 1, 1};  // viewport, normalized to the screen
    int depth = 0;          // cameras draw in increasing depth
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool clearColor = true;              // false: draw over what earlier cameras drew
    unsigned cullingMask = 0xFFFFFFFFu;  // layers this camera draws
    // The picture only: drawing shifts the view by this (world units) and magnifies it by the
    // zoom; screen points, rays and so aiming keep to the camera itself, so a shake or a push
    // never moves what a tap points at.
    Vector3 drawOffset{0.0f};
    float drawZoom = 1.0f;

    bool orthographic() const { return projection == Projection::Orthographic; }
    void setOrthographic(bool on) { projection = on ? Projection::Orthographic : Projection::Perspective; }

    // Width over height: the one set, else that of the viewport in pixels.
    float aspect() const;
    void setAspect(float aspect) { aspect_ = aspect; }
    void resetAspect() { aspect_.reset(); }

    // The viewport in screen pixels, origin bottom left.
    Rect pixelRect() const;

    // The first enabled camera on an active object tagged "MainCamera" (persistent objects first,
    // then the active scene, in load order); null when there is none.
    static Camera* main();

    // Screen pixels (z = distance in front of the camera along its forward) to a world point.
    Vector3 screenToWorldPoint(const Vector3& screen) const;
    // World point to screen pixels; z is its distance in front of the camera along the forward axis.
    Vector3 worldToScreenPoint(const Vector3& world) const;
    // The ray from the near plane through a screen pixel, direction normalized.
    Ray screenPointToRay(const Vector2& screen) const;

    // World to OpenGL eye space (x right, y up, looking down -z). The camera's right is its +x
    // while it looks along +z, so this matrix mirrors: faces that wind counter-clockwise in the
    // world wind clockwise on screen.
    Matrix4 viewMatrix() const;
    // Eye space to OpenGL clip space (depth -1..1).
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

  private:
    // The camera's placement without scale: scaled cameras would skew rays.
    Matrix4 cameraToWorld() const;
    std::optional<float> aspect_;
};

}  // namespace platform
