// Counting the pixels of a screen rectangle that pass a colour test, for window tests that look
// at what a control or a panel drew.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/core/Rect.h"
#include "platform/render/Picture.h"

namespace topple::test {

// Which pixels of a rectangle a count looks at: from `inset` pixels in from its edges, every
// `step`th pixel along each axis.
struct Sampling {
    int inset = 1;
    int step = 1;
};

// Calls f(x, y) for every pixel of `r` (screen pixels, origin bottom left) that `s` samples.
template <class F>
void forSampled(const platform::Rect& r, Sampling s, F f) {
    for (int y = int(r.y) + s.inset; y < int(r.y + r.height) - s.inset; y += s.step)
        for (int x = int(r.x) + s.inset; x < int(r.x + r.width) - s.inset; x += s.step) f(x, y);
}

// How far apart two pixels' colours are: the sum of the differences of their three colour
// channels (the upper three bytes), 0 to 765.
inline int distance(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift = 8; shift < 32; shift += 8)
        d += std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
    return d;
}

// Sampled pixels of `r` for which `test` holds.
template <class Test>
int count(const platform::Picture& p, const platform::Rect& r, Test test, Sampling s = {}) {
    int n = 0;
    forSampled(r, s, [&](int x, int y) { n += test(p.pixel(x, y)); });
    return n;
}

// Sampled pixels of `r` for which `test` holds of the two pictures' pixels there.
template <class Test>
int countPairs(const platform::Picture& a, const platform::Picture& b, const platform::Rect& r, Test test,
               Sampling s = {}) {
    int n = 0;
    forSampled(r, s, [&](int x, int y) { n += test(a.pixel(x, y), b.pixel(x, y)); });
    return n;
}

// The share of the sampled pixels of `r` for which `test` holds; 0 for an empty rectangle.
template <class Test>
double shareWhere(const platform::Picture& p, const platform::Rect& r, Test test, Sampling s = {}) {
    int n = 0, all = 0;
    forSampled(r, s, [&](int x, int y) {
        n += test(p.pixel(x, y));
        ++all;
    });
    return all ? double(n) / all : 0;
}

}  // namespace topple::test
