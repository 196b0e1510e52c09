// Interface drawing with Dear ImGui: fonts, the UI controls, Gui commands and the developer overlay.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/render/GLRenderer.h"
#include "platform/render/detail/GuiCommands.h"

struct ImDrawList;
struct ImFont;
struct ImFontAtlas;

namespace platform::detail {

// Loads DejaVu Sans at a few sizes into the atlas; false (ImGui's own font) when missing. Needs
// no ImGui context, so the atlas can be built on another thread while the window opens.
bool loadInterfaceFonts(ImFontAtlas& atlas);
// The baked font that best draws text of that pixel size.
ImFont* fontFor(float size);

// Draws the UI controls of the running scenes, then this frame's Gui commands, over the scene.
// Screen coordinates have their origin at the bottom left; ImGui's at the top left.
void drawInterface(ImDrawList& list, float width, float height, const std::vector<GuiCommand>& commands);

// The UI controls alone, and the picture files they used (freed with the renderer).
void drawControls(ImDrawList& list, float height);
// A picture by name over the ImGui rectangle a..b (top-left, bottom-right), or its stand-in shape.
void drawPicture(ImDrawList& list, const std::string& name, float ax, float ay, float bx, float by,
                 const Vector4& tint);
void releaseInterfaceTextures();
// Where the interface's GL work (picture textures) runs: the renderer's GL thread, or the
// calling thread when unset.
void setInterfaceGl(std::function<void(const std::function<void()>&)> run);

struct OverlayData {
    const GLRenderer::Stats& stats;
    const std::vector<std::function<std::string()>>& extraStats;
};
// The F1 window: timings, counts and the object tree of the running scenes.
void drawOverlay(const OverlayData& data);

}  // namespace platform::detail
