// Buttons: click listeners and the tint that shows their pointer state.
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace platform {

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    ++clicks_;
    onClick.invoke();
    return true;
}

Color Button::tint() const {
    if (!interactable) return colors.disabled;
    if (pressed_) return colors.pressed;
    if (hovered_) return colors.highlighted;
    return colors.normal;
}

RectTransform* Button::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

}  // namespace platform
