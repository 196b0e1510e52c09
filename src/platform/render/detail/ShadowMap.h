// The sun's shadow map: its depth texture, the light's view fitted around the casters, and the
// pass that draws them into it. Private to the renderer; GL calls run on the GL thread.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/detail/CameraView.h"
#include "platform/render/detail/Gl.h"

namespace platform::detail {

class MeshBatches;
struct MeshFrame;

class ShadowMap {
  public:
    static constexpr int size = 1024;

    // False, with one error line, when its framebuffer cannot be made.
    bool init();
    void release();

    // On the engine's thread: fits the sun's view around the shadow casters, ignoring huge
    // ones (the ground).
    static Matrix4 lightViewProjection(const RenderSettings& s, const CameraView& camera, MeshFrame& frame);
    // `scale` is the 3D pass's: below 1 the map is drawn into its corner, that share of its side
    // (a quarter of the pixels at a half), so a frame over budget spends less on shadows too.
    void draw(const Matrix4& lightViewProj, MeshBatches& batches, int& drawCalls, float scale = 1);
    GLuint texture() const { return texture_; }
    // The share of each side of the map the last pass drew into, for the lit shader's lookups.
    float drawnShare() const { return share_; }

  private:
    GLuint program_ = 0, fbo_ = 0, texture_ = 0;
    float share_ = 1;
};

}  // namespace platform::detail
