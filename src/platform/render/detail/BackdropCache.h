// The painted scenery (fully self-lit, casting no shadow) and the sky, drawn once into a picture
// of their own and laid under every frame, redrawn only when the view or that scenery changes.
// Private to the renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/detail/CameraView.h"
#include "platform/render/detail/FramePair.h"
#include "platform/render/detail/FrameTargets.h"
#include "platform/render/detail/Gl.h"

namespace platform::detail {

class MeshBatches;
struct MeshFrame;

class BackdropCache {
  public:
    bool init();
    void release();
    // The picture, at the window's size; it is drawn at the 3D pass's size (setSize), from its
    // corner, so a change of scale redraws it but makes nothing anew.
    bool make(int width, int height);
    void setSize(int width, int height);
    void releaseTarget();

    // On the engine's thread: what the picture is drawn from this frame (its instances and
    // whatever of the view and the settings changes how they look).
    void gatherInputs(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj,
                      MeshFrame& frame);
    // With the GL thread idle: the inputs gathered are the ones drawn next.
    void handOver() { frameKeys_.handOver(); }
    // Redraws the picture when anything it shows has changed since it was drawn, then lays it,
    // depth included, into `target` (of the picture's size); the lit program is in use before and
    // after. `multisampled`: the target has samples, which a blit cannot write.
    void draw(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj, GLuint target,
              bool multisampled, MeshBatches& batches, GLuint litProgram, GLuint shadowTexture,
              int& drawCalls, int& instances, int& redraws);
    int width() const { return width_; }
    int height() const { return height_; }

    // The camera's background at the top, paling towards the horizon.
    static Vector3 skyTop(const RenderSettings& s, const CameraView& camera);
    static Vector3 skyHorizon(const RenderSettings& s, const CameraView& camera);

  private:
    void drawSky(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj);

    int width_ = 1, height_ = 1;  // drawn
    int madeWidth_ = 1, madeHeight_ = 1;
    GLuint skyProgram_ = 0, layProgram_ = 0, emptyVao_ = 0;
    // Textures, single-sampled: the scene's target reads them per pixel whatever its samples.
    Target picture_;
    // Everything the cached picture was drawn from, bit for bit.
    std::vector<std::uint32_t> drawnKey_;
    int drawnWidth_ = 0, drawnHeight_ = 0;
    FramePair<std::vector<std::uint32_t>> frameKeys_;  // the same, of the frames gathered
};

}  // namespace platform::detail
