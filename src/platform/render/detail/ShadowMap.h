// The sun's shadow map: its depth texture, the light's view fitted around the casters, and the
// pass that draws them into it. Private to the renderer; GL calls run on the GL thread.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/detail/CameraView.h"
#include "platform/render/detail/Gl.h"

namespace platform::detail {

class MeshBatches;

class ShadowMap {
  public:
    static constexpr int size = 1024;

    // False, with one error line, when its framebuffer cannot be made.
    bool init();
    void release();

    // On the engine's thread: fits the sun's view around the shadow casters, ignoring huge
    // ones (the ground).
    static Matrix4 lightViewProjection(const RenderSettings& s, const CameraView& camera,
                                       MeshBatches& batches);
    void draw(const Matrix4& lightViewProj, MeshBatches& batches, int& drawCalls);
    GLuint texture() const { return texture_; }

  private:
    GLuint program_ = 0, fbo_ = 0, texture_ = 0;
};

}  // namespace platform::detail
