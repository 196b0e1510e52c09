// Immediate-mode drawing for components' onInterface(): shapes and text in screen pixels,
// origin bottom left, drawn over the scene this frame. Without a window every call is a no-op.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class TextAlign { Left, Centre, Right };

class Gui {
  public:
    // True while a renderer collects the calls (a window run); false headless.
    static bool active();

    static void line(Vector2 a, Vector2 b, Vector4 colour, float thickness = 1.0f);
    static void polyline(const std::vector<Vector2>& points, Vector4 colour, float thickness = 1.0f);
    // min is the bottom-left corner, max the top-right.
    static void rect(Vector2 min, Vector2 max, Vector4 colour, float thickness = 1.0f, float rounding = 0);
    static void fillRect(Vector2 min, Vector2 max, Vector4 colour, float rounding = 0);
    static void circle(Vector2 centre, float radius, Vector4 colour, float thickness = 1.0f);
    static void fillCircle(Vector2 centre, float radius, Vector4 colour);
    // A five-pointed star, point up; innerRatio is the inner radius over the outer one.
    static void star(Vector2 centre, float radius, Vector4 colour, bool filled = true,
                     float innerRatio = 0.45f);
    // Text whose baseline box starts at `position` (its bottom-left corner for Left alignment,
    // bottom-centre for Centre); size is the line height in pixels.
    static void text(Vector2 position, std::string_view text, float size, Vector4 colour,
                     TextAlign align = TextAlign::Left);
    // Width and height in pixels of a text at that size (an estimate when no font is loaded).
    static Vector2 textSize(std::string_view text, float size);

    // A picture from assets/pictures/<name>.png stretched over the rectangle, tinted by the
    // current colour. A missing picture draws a plain tinted shape instead: a crosshair for
    // names with "cross", a star for names with "star" (without an error line), else a rectangle.
    // UI images also draw a padlock for names with "lock", without an error line.
    static void picture(Vector2 min, Vector2 max, std::string_view name);
    // The tint of the pictures that follow (white to start with); callers restore it after.
    static Vector4 colour();
    static void setColour(Vector4 colour);
};

}  // namespace platform
