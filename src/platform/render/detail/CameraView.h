// What the renderer needs of the main camera for one frame.
#pragma once

#include "platform/core/Math.h"

namespace platform::detail {

struct CameraView {
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
    Vector3 position{0.0f};
    bool orthographic = false;
    Vector3 background{0.36f, 0.58f, 0.86f};  // the camera's clear colour, top of the sky
    bool hasCamera = false;

    bool operator==(const CameraView&) const = default;
};

// The main camera's view for a screen of that aspect (width over height), or a default view
// of the origin when the scenes have no camera.
CameraView mainCameraView(float aspect);

}  // namespace platform::detail
