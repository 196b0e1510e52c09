// Base of the UI controls that draw: a colour and whether the control catches the pointer.
#pragma once

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace platform {

class RectTransform;

class Graphic : public Component {
  public:
    Color color = colors::white;
    // A raycast target catches the pointer: controls under it are not hit.
    bool raycastTarget = true;

    // The rectangle on this object, or null when it has none (the control is then not drawn).
    RectTransform* rectTransform() const;

  protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace platform
