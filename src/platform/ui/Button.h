// A control that runs its click listeners when the pointer is pressed and released over it.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/ui/UIEvent.h"

namespace platform {

class RectTransform;

class Button : public Cloneable<Button> {
  public:
    // Tints for the renderer, multiplied with the control's own colour.
    struct Colors {
        Color normal = colors::white;
        Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
        Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
    };

    bool interactable = true;
    UIEvent onClick;
    Colors colors;

    // Runs the click listeners now, as a click does; a button that is not interactable or not
    // active and enabled ignores it. Returns whether it clicked.
    bool click();
    int clickCount() const { return clicks_; }

    // Pointer state, kept by the interface pass for the renderer.
    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    Color tint() const;

    RectTransform* rectTransform() const;

  private:
    friend class UISystem;
    bool hovered_ = false;
    bool pressed_ = false;
    int clicks_ = 0;
};

}  // namespace platform
