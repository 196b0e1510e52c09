// The preview follows what the interface would hit, so a star hidden under something else
// previews nothing.
#include "platform/services/RatingStars.h"

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"

namespace platform {

void RatingStars::update() {
    const GameObject* under = UISystem::raycast(Input::mousePosition());
    int hovered = 0;
    for (int k = 0; k < 5; ++k)
        if (stars[static_cast<std::size_t>(k)] && under == &stars[static_cast<std::size_t>(k)]->gameObject())
            hovered = k + 1;
    shown_ = hovered ? hovered : chosen;
    for (int k = 0; k < 5; ++k)
        if (Button* b = stars[static_cast<std::size_t>(k)])
            if (auto* image = b->gameObject().getComponent<Image>())
                image->color = k < shown_ ? filled : empty;
}

}  // namespace platform
