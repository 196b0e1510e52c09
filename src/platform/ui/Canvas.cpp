// Canvas scaling: constant pixels, or the reference resolution fitted to the screen.
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"

namespace platform {

float Canvas::scaleFactor() const {
    // Also the result for ScaleWithScreenSize when a side of the reference resolution is not
    // positive.
    float s = constantScaleFactor;
    if (scaleMode == ScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 &&
        referenceResolution.y > 0) {
        // Blending the logarithms keeps a 2x wider and 2x taller screen at the same scale at 0.5.
        const float logW = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
        const float logH = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
        const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        // For 800x600 on a 1600x600 screen the logarithms are 1 and 0: m = 0 gives 2, m = 1 gives
        // 1 and m = 0.5 gives about 1.41.
        s = std::exp2(logW + (logH - logW) * m);
    } else if (scaleMode == ScaleMode::Expand) {
        s = expandScale(referenceResolution);
    }
    // size() and layoutRect() divide by this, so a zero or negative constant, or a screen side of
    // 0, falls back to 1.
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
    std::optional<Rect> banner;
};
// Needs a running application, so the static accessors below test Application::exists() first.
BottomInset& bottomInsetOfRun() {
    return Application::running("the canvas inset").values().get<BottomInset>();
}
float& bottomInsetPixels() {
    return bottomInsetOfRun().pixels;
}
}  // namespace

float Canvas::expandScale(Vector2 reference) {
    // Written as a negation so that NaN is turned away too.
    if (!(reference.x > 0 && reference.y > 0)) return 1.0f;
    const float fit = std::min(static_cast<float>(Screen::width()) / reference.x,
                               static_cast<float>(Screen::height()) / reference.y);
    // With 800x600 on 1920x1080 the fit is 1.8; at a uiScale of 1 the cap makes it 1.5, and the
    // canvas grows to 1280x720 units.
    const float s = std::min(fit, maxExpandScale * Screen::uiScale());
    return (std::isfinite(s) && s > 0.0f) ? s : 1.0f;
}

void Canvas::setBanner(const std::optional<Rect>& screenRect) {
    if (!Application::exists()) return;
    bottomInsetOfRun().banner = screenRect;
    // Half a pixel of slack for rounding. A banner placed higher, or none, leaves the inset as it
    // was; setBottomInset(0) clears it.
    if (screenRect && screenRect->y <= 0.5f) setBottomInset(screenRect->y + screenRect->height);
}

std::optional<Rect> Canvas::banner() {
    return Application::exists() ? bottomInsetOfRun().banner : std::nullopt;
}

void Canvas::setBottomInset(float pixels) {
    if (!Application::exists()) return;  // nothing is laid out outside a run
    bottomInsetPixels() = std::isfinite(pixels) ? std::max(0.0f, pixels) : 0.0f;
}

float Canvas::bottomInset() {
    return Application::exists() ? bottomInsetPixels() : 0.0f;
}

Rect Canvas::layoutRect() const {
    const Vector2 s = size();
    // Pixels to canvas units: 100 pixels at scale 2 take 50. The cap at the canvas height keeps
    // the remaining height from going negative.
    const float inset = ignoreBottomInset ? 0.0f : std::min(bottomInset() / scaleFactor(), s.y);
    return {0, inset, s.x, s.y - inset};
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

}  // namespace platform
