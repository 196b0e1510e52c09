// A screen-space overlay that holds UI controls, with its scaling to the screen and its sort order.
#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace platform {

class Canvas : public Cloneable<Canvas> {
  public:
    enum class ScaleMode {
        ConstantPixelSize,    // one canvas unit is constantScaleFactor pixels
        ScaleWithScreenSize,  // the reference resolution is stretched to the screen
        // The reference resolution as large as fits the screen, both ways: the canvas is never
        // smaller than it, so a layout made for it fits any shape of screen; it grows with the
        // screen up to maxExpandScale points per unit (a point is Screen::uiScale() pixels).
        Expand,
    };
    static constexpr float maxExpandScale = 1.5f;

    // Higher draws on top and is hit first. A canvas inside another one draws and is hit with
    // its parent, in hierarchy order; its own sort order and scaling are not used.
    int sortingOrder = 0;
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float constantScaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    // 0 follows the screen's width, 1 its height, between them a logarithmic blend.
    float matchWidthOrHeight = 0.0f;

    // Screen pixels per canvas unit for the current screen size (always positive).
    float scaleFactor() const;
    // The size of the canvas in its own units: the screen divided by the scale.
    Vector2 size() const;
    // The whole screen in pixels.
    Rect screenRect() const;
    // True when no canvas sits above this one; nested canvases take their rectangle from their parent.
    bool isRootCanvas() const;

    // Screen pixels along the bottom kept for a banner: root canvases lay their controls out
    // above them, unless they ignore the inset (the banner's own canvas does).
    static void setBottomInset(float pixels);
    static float bottomInset();
    // The banner's place on screen in pixels (shown, or kept while it loads), or none; setting
    // a place at the bottom keeps its height as the inset. Read by the run report.
    static void setBanner(const std::optional<Rect>& screenRect);
    static std::optional<Rect> banner();
    // Screen pixels per unit of an Expand canvas with this reference resolution.
    static float expandScale(Vector2 reference);
    // Where a root canvas lays out its controls, in its own units: all of it above the inset.
    Rect layoutRect() const;
    bool ignoreBottomInset = false;
};

}  // namespace platform
