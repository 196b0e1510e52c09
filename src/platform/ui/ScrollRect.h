// A scroll view: a content rectangle moved behind a viewport that clips it, by dragging (and on
// after a drag is let go, slowing down), the wheel or code.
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
    // A drag let go in motion carries the content on, slowing, until it stops or meets an end.
    bool inertia = true;
    float decelerationRate = 0.135f;  // the share of its speed the content keeps after a second
    // How fast the content moves on by itself, in scrollBy's units a second; zero when still.
    Vector2 velocity{0.0f};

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

    // A drag's step of `seconds` (the interface's pointer handling): moves by delta as scrollBy
    // does and follows the drag's speed; endDrag() lets the content go on at it.
    void dragBy(Vector2 delta, float seconds);
    void endDrag();
    bool dragging() const { return dragging_; }
    // Carries the content on after a drag.
    void update() override;

    // The viewport in screen pixels, where content is drawn and hit.
    Rect viewScreenRect() const;
    RectTransform* viewRectTransform() const;

  private:
    bool dragging_ = false;
};

}  // namespace platform
