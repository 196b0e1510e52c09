// The interface and the developer overlay of a frame: laid out with ImGui on the engine's thread,
// copied, and drawn over the scene on the GL thread while ImGui moves on. Private to the renderer.
#pragma once

#include <imgui.h>

#include <vector>

#include "platform/render/detail/Gl.h"
#include "platform/render/detail/Interface.h"

namespace platform::detail {

class InterfacePass {
  public:
    InterfacePass() = default;
    InterfacePass(const InterfacePass&) = delete;
    InterfacePass& operator=(const InterfacePass&) = delete;
    ~InterfacePass() { clear(); }

    // On the engine's thread: lays out this frame's interface, and the overlay when `overlay`
    // is set, over a picture of that size, and keeps a copy of what it drew.
    void build(int width, int height, const OverlayData* overlay);
    // On the GL thread: draws the copy into the target.
    void draw(GLuint target, int width, int height);

  private:
    void clear();

    ImDrawData data_;
    std::vector<ImDrawList*> lists_;
};

}  // namespace platform::detail
