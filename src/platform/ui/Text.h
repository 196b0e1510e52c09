// A text label: the string, its size, colour and alignment in its rectangle.
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Cloneable<Text, Graphic> {
  public:
    Text() { color = Color{0.196f, 0.196f, 0.196f, 1.0f}; }
    explicit Text(std::string s) : Text() { text = std::move(s); }

    std::string text;
    std::string font = "default";  // a font under assets/fonts, by name
    int fontSize = 14;             // canvas units
    TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace platform
