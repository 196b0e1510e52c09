// The recorded form of Gui calls, drained by the window renderer once a frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Gui.h"

namespace platform::detail {

struct GuiCommand {
    enum class Kind { Polyline, Polygon, Rect, FillRect, Circle, FillCircle, Text, Picture };
    Kind kind = Kind::Polyline;
    std::vector<Vector2> points;  // Polyline, Polygon; Rect/FillRect: min, max; Circle: centre
    Vector4 colour{1.0f};
    float thickness = 1.0f;
    float radius = 0;  // circles; rounding for rects; size for text
    bool closed = false;
    TextAlign align = TextAlign::Left;
    std::string text;  // Text: the string; Picture: its name
};

// Turns recording on (the window renderer) or off (headless); off drops anything recorded.
void setGuiRecording(bool on);
// Moves this frame's commands out, oldest first.
std::vector<GuiCommand> takeGuiCommands();
// The measure used by Gui::textSize when a font is loaded: (text, size) -> pixels.
void setGuiTextMeasure(std::function<Vector2(std::string_view, float)> measure);

}  // namespace platform::detail
