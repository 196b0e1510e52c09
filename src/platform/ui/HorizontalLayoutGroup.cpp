// Left-to-right lining up.
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Walks a cursor rightwards from the left padding, re-placing each child at its measured width,
// and the cursor's end gives the fitted width.
void HorizontalLayoutGroup::arrange() {
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    const Rect r = own->canvasRect();
    const auto children = layoutChildren();
    float x = padding.left;
    for (RectTransform* child : children) {
        const Rect c = child->canvasRect();
        const float h = childControlHeight ? r.height - padding.top - padding.bottom : c.height;
        place(*child, x, padding.top, {c.width, h});
        x += c.width + spacing;
    }
    // The loop also adds a gap after the last child; without children there is none to take back.
    if (!children.empty()) x -= spacing;
    if (fitContent) fitTo(x + padding.right, false);
}

}  // namespace platform
