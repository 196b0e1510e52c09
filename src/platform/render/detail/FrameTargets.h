// The pictures frames are drawn into: two by turns (the presenter shows one while the next is
// drawn into the other), and a multisampled one the scene is drawn into first when asked for.
// Every picture is drawn top row first, the way a window's buffer is laid out (the renderer's
// projections turn GL's bottom-up rows over), so that showing a frame copies it unturned.
// Private to the renderer; runs on the GL thread.
#pragma once

#include <array>

#include "platform/render/Picture.h"
#include "platform/render/detail/Gl.h"

namespace platform::detail {

// A framebuffer with colour and depth.
struct Target {
    GLuint fbo = 0, colour = 0, depth = 0;
};

class FrameTargets {
  public:
    // (Re)makes every picture at this size; false, with one error line, when they cannot be made.
    // Without multisampling support `samples` falls back to 0, with one line.
    bool make(int width, int height, int& samples);
    void release();

    // A single-sampled target whose colour and depth can be read back as textures.
    static bool makeTextureTarget(Target& t, int width, int height);
    static void releaseTarget(Target& t, bool textures);

    // The picture the next frame is drawn into, and marking it drawn.
    const Target& next() const { return frames_[static_cast<size_t>((lastDrawn_ + 1) % 2)]; }
    void drawn() { lastDrawn_ = (lastDrawn_ + 1) % 2; }
    bool any() const { return lastDrawn_ >= 0; }
    const Target& scene() const { return scene_; }
    // The picture the 3D pass draws into while it runs below the window's resolution: made once
    // at the window's size (the first time a scale is asked for) and drawn into from its corner,
    // so a change of scale makes nothing anew. False when it cannot be made.
    bool setScaledSize(int width, int height);
    const Target& scaled() const { return scaled_; }
    // After the 3D pass: the row above and the column right of the drawn corner repeat its edge,
    // so scaling the corner up with a linear filter blends nothing from beyond it.
    void extendScaledEdges() const;
    // The last drawn frame, top row first.
    Picture read() const;

  private:
    int width_ = 1, height_ = 1;
    Target scene_;  // multisampled, when samples > 1
    Target scaled_;
    int scaledWidth_ = 0, scaledHeight_ = 0;
    std::array<Target, 2> frames_;
    int lastDrawn_ = -1;  // the picture of the last drawn frame, -1 before the first
};

}  // namespace platform::detail
