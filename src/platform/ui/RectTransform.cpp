// Rectangle resolution: anchors in the parent's rectangle, then size and pivot, in canvas units.
#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/ui/Canvas.h"

namespace platform {

// Resolves a control's rectangle by climbing to the root canvas or the screen and applying
// anchors, size and pivot at each level on the way back down. Nothing is cached, so a changed
// field shows in the next canvasRect() call. Only screenRect() applies the scale, once, after the
// whole chain is resolved in canvas units.
void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

RectTransform* RectTransform::parentRectTransform() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* r = t->gameObject().getComponent<RectTransform>()) return r;
    return nullptr;
}

Canvas* RectTransform::rootCanvas() const {
    Canvas* root = nullptr;
    // Climbs to the very top instead of stopping at the first canvas, so the outermost one found
    // overwrites any nested one.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<Canvas>()) root = c;
    return root;
}

float RectTransform::scaleFactor() const {
    const Canvas* c = rootCanvas();
    return c ? c->scaleFactor() : 1.0f;
}

Rect RectTransform::canvasRect() const {
    const Canvas* own = gameObject().getComponent<Canvas>();
    if (own && own->isRootCanvas()) {
        return own->layoutRect();
    }
    Rect parent;
    if (const RectTransform* p = parentRectTransform()) {
        parent = p->canvasRect();
    } else {
        // Outside any canvas: laid out against the screen, one unit per pixel.
        parent = {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    }
    return resolveIn(parent);
}

Rect RectTransform::resolveIn(const Rect& parent) const {
    const Vector2 lo = parent.min() + parent.size() * anchorMin;
    const Vector2 hi = parent.min() + parent.size() * anchorMax;
    const Vector2 size = (hi - lo) + sizeDelta;
    const Vector2 reference = lo + (hi - lo) * pivot;
    // With default fields in an 800 by 600 parent at (0, 0), the reference is (400, 300) and the
    // origin (350, 250).
    const Vector2 origin = reference + anchoredPosition - size * pivot;
    return {origin.x, origin.y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
    const Rect r = canvasRect();
    const float s = scaleFactor();
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace platform
