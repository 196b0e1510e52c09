// Shared placement of layout children: anchored at the group's top-left corner.
#include "platform/ui/LayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Gives the layout groups their shared steps: listing the children, pinning each to the top-left
// corner, and resizing the group by the difference from its resolved size, which works whatever
// its anchors.
std::vector<RectTransform*> LayoutGroup::layoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* child : transform().children())
        if (child->gameObject().activeSelf())
            if (auto* r = child->gameObject().getComponent<RectTransform>()) out.push_back(r);
    return out;
}

void LayoutGroup::place(RectTransform& child, float x, float y, Vector2 size) {
    child.anchorMin = child.anchorMax = {0.0f, 1.0f};
    child.sizeDelta = size;
    // Canvas y grows upwards, so y is negated; a 100 by 40 child with a centred pivot at (10, 20)
    // gets (60, -40).
    child.anchoredPosition = {x + child.pivot.x * size.x, -(y + (1.0f - child.pivot.y) * size.y)};
}

void LayoutGroup::fitTo(float extent, bool verticalAxis) {
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    const Rect r = own->canvasRect();
    if (verticalAxis)
        own->sizeDelta.y += extent - r.height;
    else
        own->sizeDelta.x += extent - r.width;
}

}  // namespace platform
