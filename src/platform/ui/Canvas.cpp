// Canvas scaling: constant pixels, or the reference resolution fitted to the screen.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"

namespace platform {

float Canvas::scaleFactor() const {
    float s = constantScaleFactor;
    if (scaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 &&
        referenceResolution.y > 0) {
        // Blending the logarithms keeps a 2x wider and 2x taller screen at the same scale at 0.5.
        const float logW = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
        const float logH = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
        const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        s = std::exp2(logW + (logH - logW) * m);
    }
    return (std::isfinite(s) && s > 0.0f) ? s : 1.0f;
}

Vector2 Canvas::size() const {
    const float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

Rect Canvas::screenRect() const {
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

namespace {
// The running application's: a banner of one run never takes room in the next.
struct BottomInset {
    float pixels = 0;
};
float& bottomInsetPixels() {
    return Application::running("the canvas inset").values().get<BottomInset>().pixels;
}
}  // namespace

void Canvas::setBottomInset(float pixels) {
    if (!Application::exists()) return;  // nothing is laid out outside a run
    bottomInsetPixels() = std::isfinite(pixels) ? std::max(0.0f, pixels) : 0.0f;
}

float Canvas::bottomInset() {
    return Application::exists() ? bottomInsetPixels() : 0.0f;
}

Rect Canvas::layoutRect() const {
    const Vector2 s = size();
    const float inset = ignoreBottomInset ? 0.0f : std::min(bottomInset() / scaleFactor(), s.y);
    return {0, inset, s.x, s.y - inset};
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

}  // namespace platform
