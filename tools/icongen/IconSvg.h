// Writes an IconPicture as the scalable icon: the same shapes as the PNG sizes, as SVG text.
#pragma once

#include <string>

#include "IconPicture.h"

namespace topple::icongen {

class IconSvg {
  public:
    // The whole SVG document; numbers are written with two decimals, so the text is stable.
    static std::string write(const IconPicture& picture);
};

}  // namespace topple::icongen
