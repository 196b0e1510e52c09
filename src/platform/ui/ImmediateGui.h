// Immediate-mode drawing from components' onInterface: textures stretched over screen
// rectangles, tinted, drawn over every canvas in the order they were asked for this frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Rect.h"

namespace platform {

struct ImmediateDraw {
    Rect rect;            // screen pixels, origin bottom left
    std::string texture;  // a picture under assets/pictures, by name
    Color tint;
};

class ImmediateGui {
  public:
    // The tint of the next draws; white at the start of every frame.
    static Color color();
    static void setColor(const Color& tint);
    // Draws a texture stretched over a rectangle in screen pixels (origin bottom left) this frame.
    static void drawTexture(const Rect& screen, std::string_view texture);
    // This frame's draws, in order.
    static const std::vector<ImmediateDraw>& drawList();
    // Forgets the last frame's draws and resets the tint; the interface system calls it as a frame begins.
    static void beginFrame();
};

}  // namespace platform
