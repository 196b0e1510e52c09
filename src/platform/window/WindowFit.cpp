// Fitting a window's size to the display's usable area.
#include "platform/window/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace platform {

WindowFit::Size WindowFit::fit(Size wanted, Size usable, Frame frame, int minimum) {
    if (wanted.width <= 0 || wanted.height <= 0 || usable.width <= 0 || usable.height <= 0) return wanted;
    const int roomWidth = usable.width - frame.left - frame.right;
    const int roomHeight = usable.height - frame.top - frame.bottom;
    const double scale = std::min({1.0, static_cast<double>(roomWidth) / wanted.width,
                                   static_cast<double>(roomHeight) / wanted.height});
    // Rounded down: a pixel over the room is a title bar under the screen's edge.
    Size size{static_cast<int>(std::floor(wanted.width * scale)),
              static_cast<int>(std::floor(wanted.height * scale))};
    size.width = std::max(size.width, std::min(minimum, wanted.width));
    size.height = std::max(size.height, std::min(minimum, wanted.height));
    return size;
}

}  // namespace platform
