// The rectangle of a UI control, laid out against its parent control's rectangle or its canvas.
// Values are in canvas units; the canvas scale turns them into screen pixels.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace platform {

class Canvas;

class RectTransform : public Cloneable<RectTransform> {
  public:
    // Fractions of the parent's rectangle that the control's corners follow.
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    // Fraction of the control's own rectangle that sits at anchoredPosition.
    Vector2 pivot{0.5f, 0.5f};
    // Offset of the pivot from the anchors' reference point (the anchors' rectangle at the pivot).
    Vector2 anchoredPosition{0.0f, 0.0f};
    // Size added to the anchors' rectangle: the size itself when both anchors meet.
    Vector2 sizeDelta{100.0f, 100.0f};

    // Anchors on the parent's four corners and no margins: the control fills its parent.
    void stretch();

    // The rectangle in canvas units, origin at the canvas's bottom left. A canvas's own object
    // covers the whole screen; a control outside any canvas is laid out against the screen in pixels.
    Rect canvasRect() const;
    // The rectangle in screen pixels, origin bottom left.
    Rect screenRect() const;
    // This control's rectangle inside a parent rectangle (same units), by anchors, pivot and size.
    Rect resolveIn(const Rect& parent) const;
    // The nearest RectTransform above this one, or null.
    RectTransform* parentRectTransform() const;
    // The outermost canvas above or on this object, or null.
    Canvas* rootCanvas() const;
    // Screen pixels per canvas unit: the root canvas's scale, 1 outside any canvas.
    float scaleFactor() const;
};

}  // namespace platform
