// The rating dialogue's five stars: empty until the pointer is over one, then filled up to it,
// so the player sees what a tap would give before giving it.
#pragma once

#include <array>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace platform {

class Button;
class Image;

class RatingStars : public Cloneable<RatingStars> {
  public:
    std::array<Button*, 5> stars{};
    Color filled{0.98f, 0.76f, 0.18f, 1};
    Color empty{0.82f, 0.84f, 0.88f, 1};
    int chosen = 0;  // stars shown filled while the pointer is over none

    void update() override;
    // Stars filled now (1 to 5, or 0): the one under the pointer, else `chosen`.
    int shownFilled() const { return shown_; }

  private:
    int shown_ = 0;
};

}  // namespace platform
