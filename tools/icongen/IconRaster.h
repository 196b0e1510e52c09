// Draws an IconPicture into a square RGBA picture of any size, smoothing edges by sampling each
// pixel on a grid (no randomness: the same size gives the same bytes every run).
#pragma once

#include "IconPicture.h"
#include "platform/render/Picture.h"

namespace topple::icongen {

class IconRaster {
  public:
    // The picture at size x size pixels, transparent outside the rounded frame.
    static platform::Picture render(const IconPicture& picture, int size);
};

}  // namespace topple::icongen
