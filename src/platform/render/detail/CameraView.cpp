// The renderer's view of the main camera.
#include "platform/render/detail/CameraView.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace platform::detail {

// Copies the main camera's matrices, position and clear colour into a plain struct, applying its
// draw offset and zoom on the way. Without a main camera it gives a fixed perspective view
// instead, the one case where aspect is used.
CameraView mainCameraView(float aspect) {
    CameraView v;
    if (const Camera* camera = Camera::main()) {
        // Shifting the world by minus drawOffset is the same as moving the camera by plus
        // drawOffset, so this and the position below must change together.
        v.view = camera->viewMatrix() * glm::translate(Matrix4(1.0f), -camera->drawOffset);
        v.projection = camera->projectionMatrix();
        // The zoom stretches x and y after projection: 2 doubles sizes on screen and leaves depth
        // alone. Zero or less counts as no zoom.
        if (camera->drawZoom > 0 && camera->drawZoom != 1.0f)
            v.projection =
                glm::scale(Matrix4(1.0f), Vector3(camera->drawZoom, camera->drawZoom, 1)) * v.projection;
        v.position = camera->transform().position() + camera->drawOffset;
        v.orthographic = camera->orthographic();
        v.background = Vector3(camera->backgroundColor);
        v.hasCamera = true;
        return v;
    }
    v.position = Vector3(0, 6, -22);
    v.view = glm::lookAt(v.position, Vector3(0, 3, 0), Vector3(0, 1, 0));
    v.projection = glm::perspective(glm::radians(60.0f), aspect, 0.3f, 500.0f);
    return v;
}

}  // namespace platform::detail
