// A scroll view: a content rectangle moved behind a viewport that clips it, by dragging,
// the wheel or code.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace platform {

class RectTransform;

class ScrollRect : public Cloneable<ScrollRect> {
  public:
    RectTransform* content = nullptr;   // the moving rectangle, a descendant of this object
    RectTransform* viewport = nullptr;  // the visible window; null: this object's own rectangle
    bool vertical = true;
    bool horizontal = false;
    float scrollSensitivity = 30.0f;  // canvas units per wheel notch

    // 1 shows the top of the content, 0 its bottom; 1 when the content fits in the viewport.
    float verticalNormalizedPosition() const;
    // Moves the content so that the position (kept within 0..1) shows.
    void setVerticalNormalizedPosition(float position);
    // 0 shows the content's left edge, 1 its right edge.
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float position);
    // Moves the content by a distance in canvas units (positive y shows what lies further down),
    // kept within the content's range.
    void scrollBy(Vector2 delta);

    // The viewport in screen pixels, where content is drawn and hit.
    Rect viewScreenRect() const;
    RectTransform* viewRectTransform() const;
};

}  // namespace platform
