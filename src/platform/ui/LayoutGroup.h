// Base of the layout groups: they place the active child controls of their object every
// interface pass, before hit testing and drawing.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class RectTransform;

class LayoutGroup : public Component {
  public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    Padding padding;
    // Grow or shrink this object's own rectangle along the layout's growing axis to hold its children
    // (a scroll view's content).
    bool fitContent = false;

    // Places the children now; the interface pass calls it, parents before children.
    virtual void arrange() = 0;

  protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup&) = default;
    // The active children that carry a rectangle, in hierarchy order.
    std::vector<RectTransform*> layoutChildren() const;
    // Puts a child's top-left corner at (x, y) below and right of the group's top-left, at a size.
    static void place(RectTransform& child, float x, float y, Vector2 size);
    // Sets the group's own height (vertical) or width so that its rectangle measures `extent`.
    void fitTo(float extent, bool verticalAxis);
};

}  // namespace platform
