// Top-down stacking.
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Keeps a running offset that starts at the top padding and grows by each child's height plus
// spacing, then optionally fits the group to the total.
void VerticalLayoutGroup::arrange() {
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    const Rect r = own->canvasRect();
    const auto children = layoutChildren();
    float y = padding.top;
    for (RectTransform* child : children) {
        const Rect c = child->canvasRect();
        const float w = childControlWidth ? r.width - padding.left - padding.right : c.width;
        place(*child, padding.left, y, {w, c.height});
        y += c.height + spacing;
    }
    // Drops the gap added after the last child.
    if (!children.empty()) y -= spacing;
    if (fitContent) fitTo(y + padding.bottom, true);
}

}  // namespace platform
