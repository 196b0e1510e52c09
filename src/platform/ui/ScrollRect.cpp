// Scroll views: the content's place behind the viewport, read and set as a share of its range.
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Converts between a 0..1 position and the content's offset from the viewport, both measured in
// canvas units. Setters shift anchoredPosition by the gap between the wanted and the current edge,
// so the content's anchors and pivot need no special handling. scrollBy() moves first and then
// passes the position through getter and setter to stay in range.
RectTransform* ScrollRect::viewRectTransform() const {
    return viewport ? viewport : gameObject().getComponent<RectTransform>();
}

Rect ScrollRect::viewScreenRect() const {
    const RectTransform* v = viewRectTransform();
    return v ? v->screenRect() : Rect{};
}

float ScrollRect::verticalNormalizedPosition() const {
    const RectTransform* v = viewRectTransform();
    if (!content || !v) return 1.0f;
    const Rect view = v->canvasRect(), c = content->canvasRect();
    const float range = c.height - view.height;
    if (range <= 0.0f) return 1.0f;
    // A 500 high content in a 200 high view has a range of 300; with its bottom 150 below the
    // view's, this gives 0.5.
    return std::clamp((view.y - c.y) / range, 0.0f, 1.0f);
}

void ScrollRect::setVerticalNormalizedPosition(float position) {
    const RectTransform* v = viewRectTransform();
    if (!content || !v) return;
    const Rect view = v->canvasRect(), c = content->canvasRect();
    const float range = c.height - view.height;
    // NaN fails the comparison and becomes 0, so it can't reach anchoredPosition.
    const float p = position >= 0.0f ? std::min(position, 1.0f) : 0.0f;
    // Content that fits keeps its top on the viewport's top.
    const float targetY = range <= 0.0f ? view.y + view.height - c.height : view.y - p * range;
    content->anchoredPosition.y += targetY - c.y;
}

float ScrollRect::horizontalNormalizedPosition() const {
    const RectTransform* v = viewRectTransform();
    if (!content || !v) return 0.0f;
    const Rect view = v->canvasRect(), c = content->canvasRect();
    const float range = c.width - view.width;
    if (range <= 0.0f) return 0.0f;
    return std::clamp((view.x - c.x) / range, 0.0f, 1.0f);
}

void ScrollRect::setHorizontalNormalizedPosition(float position) {
    const RectTransform* v = viewRectTransform();
    if (!content || !v) return;
    const Rect view = v->canvasRect(), c = content->canvasRect();
    const float range = c.width - view.width;
    const float p = position >= 0.0f ? std::min(position, 1.0f) : 0.0f;
    // Content that fits is held to the viewport's left edge, whatever the position asked for.
    const float targetX = range <= 0.0f ? view.x : view.x - p * range;
    content->anchoredPosition.x += targetX - c.x;
}

void ScrollRect::scrollBy(Vector2 delta) {
    const RectTransform* v = viewRectTransform();
    if (!content || !v) return;
    if (vertical && delta.y != 0.0f) {
        content->anchoredPosition.y += delta.y;
        // The getter clamps an overshoot to 0 or 1, and setting that value pulls the content back
        // to its limit.
        setVerticalNormalizedPosition(verticalNormalizedPosition());
    }
    if (horizontal && delta.x != 0.0f) {
        // Subtracted, unlike y: a positive x moves the content left and shows what lies further
        // right.
        content->anchoredPosition.x -= delta.x;
        setHorizontalNormalizedPosition(horizontalNormalizedPosition());
    }
}

void ScrollRect::dragBy(Vector2 delta, float seconds) {
    dragging_ = true;
    scrollBy(delta);
    // The speed follows the last moments of the drag, so a drag that stops before it is let go
    // leaves the content still.
    if (seconds > 0.0f) velocity = glm::mix(velocity, delta / seconds, std::min(1.0f, seconds * 10.0f));
}

void ScrollRect::endDrag() {
    dragging_ = false;
    // A drag let go slowly, or after resting, leaves the list where the finger left it.
    constexpr float slowest = 100.0f;
    if (!inertia || glm::length(velocity) < slowest) velocity = Vector2(0.0f);
}

void ScrollRect::update() {
    if (dragging_ || velocity == Vector2(0.0f) || !content) return;
    // Interface time: a paused game's lists still move.
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0.0f) return;
    const Vector2 step = velocity * dt, before = content->anchoredPosition;
    scrollBy(step);
    const Vector2 moved = content->anchoredPosition - before;
    // At an end the content stops there rather than pressing on against it.
    if (!vertical || std::abs(moved.y - step.y) > 0.01f) velocity.y = 0.0f;
    if (!horizontal || std::abs(-moved.x - step.x) > 0.01f) velocity.x = 0.0f;
    velocity *= std::pow(decelerationRate, dt);
    if (glm::length(velocity) < 1.0f) velocity = Vector2(0.0f);
}

}  // namespace platform
