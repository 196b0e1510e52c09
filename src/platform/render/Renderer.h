// The drawing system of a run: the OpenGL renderer in a window, the null one headless.
#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/render/Picture.h"

namespace platform {

class Renderer : public EngineSystem {
  public:
    const char* name() const override { return "render"; }
    // True when frames are drawn (a GL context exists).
    virtual bool draws() const = 0;
    // The last drawn frame, UI included; empty when nothing was drawn.
    virtual Picture lastFrame() const = 0;
    // Writes the last frame as a PNG; false, with one line saying why, when there is none.
    bool screenshot(const std::filesystem::path& path) const;
};

// Headless: draws nothing. Particles and lines still simulate and update in their components.
class NullRenderer : public Renderer {
  public:
    bool draws() const override { return false; }
    Picture lastFrame() const override { return {}; }
};

}  // namespace platform
