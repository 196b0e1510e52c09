// The interface pass: layout, pointer hit testing and clicks of UI controls, and the list of
// controls the renderer draws.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Rect.h"

namespace platform {

class Button;
class Canvas;
class GameObject;
class Graphic;
class ScrollRect;
struct UINode;

// One control to draw, in screen pixels.
struct UIDrawItem {
    const GameObject* object = nullptr;
    const Graphic* graphic = nullptr;  // a Text or an Image
    const Canvas* canvas = nullptr;    // its root canvas
    Rect rect;                         // screen pixels, origin bottom left
    std::optional<Rect> clip;          // draw only inside this (scroll views)
    float scale = 1.0f;                // pixels per canvas unit, for font sizes
};

class UISystem : public EngineSystem {
  public:
    UISystem();
    ~UISystem() override;
    const char* name() const override { return "ui"; }

    // Starts the frame's immediate-mode drawing afresh (ImmediateGui).
    void beginFrame() override;
    void interfacePass() override;
    void sceneUnloading(Scene& scene) override;
    // The "ui" section: the screen size, the banner's place, every control that shows (path,
    // caption, rect, whether it takes input) and every text that shows, in screen pixels.
    void report(nlohmann::json& report) const override;
    static nlohmann::json layoutReport();

    // What to draw this frame, back to front: canvases by sort order, then hierarchy order
    // (later siblings on top). Valid from the interface pass to the end of the frame's drawing.
    const std::vector<UIDrawItem>& drawList() const { return drawList_; }

    // The running application's UI system, or null.
    static UISystem* current();
    // True when the pointer is over a raycast target of some canvas.
    static bool pointerOverUI();
    // The top-most raycast target (a graphic with the flag, or a button) under a screen point, or null.
    static GameObject* raycast(Vector2 screen);
    // Builds the draw list of the scenes as they are now.
    static std::vector<UIDrawItem> collect();

    // Pointer travel, in pixels, after which a press over a scroll view drags it instead of clicking.
    static constexpr float dragThreshold = 10.0f;

  private:
    struct Held {
        Button* button = nullptr;
        std::uint32_t buttonObject = 0;
        ScrollRect* scroll = nullptr;
        std::uint32_t scrollObject = 0;
        Vector2 pressAt{0.0f};
        Vector2 last{0.0f};
        bool dragging = false;
    };
    void applyLayout();
    // Hover, press, drag and click against this frame's controls; true when something moved or clicked.
    bool handlePointer(const std::vector<UINode>& controls);
    std::vector<UIDrawItem> drawList_;
    std::optional<Held> held_;
};

}  // namespace platform
