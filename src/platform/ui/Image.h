// A picture or a plain coloured rectangle; a filled image shows only a share of itself (bars, dials).
#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

class Image : public Cloneable<Image, Graphic> {
  public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::string sprite;  // a picture under assets/pictures, by name; empty draws the colour alone
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the fill starts: 0 left/bottom/top for the linear fills and the radial's start; 1 the other side.
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1; anything that is not a number counts as 0.
    void setFillAmount(float amount);

  private:
    float fillAmount_ = 1.0f;
};

}  // namespace platform
