// The interface and the developer overlay of a frame: laid out with ImGui on the engine's thread,
// copied, and drawn over the scene on the GL thread while ImGui moves on. Private to the renderer.
#pragma once

#include <imgui.h>

#include <vector>

#include "platform/render/detail/FramePair.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/Interface.h"

namespace platform::detail {

class InterfacePass {
  public:
    InterfacePass() = default;
    InterfacePass(const InterfacePass&) = delete;
    InterfacePass& operator=(const InterfacePass&) = delete;
    ~InterfacePass() {
        copies_.forBoth([](Copy& c) { c.clear(); });
    }

    // On the engine's thread: lays out this frame's interface, and the overlay when `overlay`
    // is set, over a picture of that size, and keeps a copy of what it drew.
    void build(int width, int height, const OverlayData* overlay);
    // With the GL thread idle: the copy built is drawn next.
    void handOver() { copies_.handOver(); }
    // With the GL thread idle: whether the copy built draws exactly what the one handed over last
    // drew (the same vertices, indices, textures and clipping).
    bool builtAsDrawn();
    // On the GL thread: draws the copy handed over last into the target.
    void draw(GLuint target, int width, int height);

  private:
    struct Copy {
        ImDrawData data;
        std::vector<ImDrawList*> lists;
        void clear();
    };
    FramePair<Copy> copies_;
};

}  // namespace platform::detail
