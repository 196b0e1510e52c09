// Filled images keep their share within 0..1, whatever the arithmetic that feeds them.
#include "platform/ui/Image.h"

#include <algorithm>

namespace platform {

void Image::setFillAmount(float amount) {
    // NaN fails every comparison: a 0/0 step must not poison the bar.
    fillAmount_ = amount >= 0.0f ? std::min(amount, 1.0f) : 0.0f;
}

}  // namespace platform
