// Counting the pixels of a screen rectangle that pass a colour test, for window tests that look
// at what a control or a panel drew.
#pragma once

#include "platform/core/Rect.h"
#include "platform/render/Picture.h"

namespace topple::test {

// Pixels of `r` (screen pixels, origin bottom left), one pixel in from its edges, for which `test`
// holds.
template <class Test>
int count(const platform::Picture& p, const platform::Rect& r, Test test) {
    int n = 0;
    for (int y = int(r.y) + 1; y < int(r.y + r.height) - 1; ++y)
        for (int x = int(r.x) + 1; x < int(r.x + r.width) - 1; ++x) n += test(p.pixel(x, y));
    return n;
}

}  // namespace topple::test
