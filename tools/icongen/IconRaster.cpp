// Sampling: each sample takes the sky at its height and every shape over it in order, blended by
// the shape's alpha; a pixel is the mean of its samples inside the frame, and its alpha the share of
// its samples that are.
#include "IconRaster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace topple::icongen {
namespace {

// A circle is tested by squared distance, its rim included. A polygon is tested by the even-odd
// rule: a ray from the point towards larger x flips `in` at each edge it crosses, so an odd number
// of crossings means inside.
bool inside(const Shape& shape, double x, double y) {
    if (shape.kind == Shape::Kind::Circle) {
        const double dx = x - shape.centre.x, dy = y - shape.centre.y;
        return dx * dx + dy * dy <= shape.radius * shape.radius;
    }
    bool in = false;
    const auto& p = shape.points;
    // j trails i and starts at the last corner, so the closing edge is tested as well.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // Comparing both ends with the same strict > counts a corner shared by two edges once when
        // the outline passes through it. It also rules out level edges, so the division never
        // meets a zero height.
        if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
            in = !in;
    }
    return in;
}

// A shape's bounds: most samples miss most shapes, and the bounds say so cheaply.
struct Bounds {
    double x0, y0, x1, y1;
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Needs at least one corner in a polygon, since the first one seeds the box.
Bounds bounds(const Shape& shape) {
    if (shape.kind == Shape::Kind::Circle)
        return {shape.centre.x - shape.radius, shape.centre.y - shape.radius, shape.centre.x + shape.radius,
                shape.centre.y + shape.radius};
    Bounds b{shape.points[0].x, shape.points[0].y, shape.points[0].x, shape.points[0].y};
    for (const auto& p : shape.points) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Treats what lies under as opaque. White at alpha 0.3 over a channel of 100 gives 100 * 0.7 + 255
// * 0.3 = 146.5, kept as a fraction so that rounding happens once, per pixel.
Rgb over(Rgb under, const Paint& paint) {
    const double a = paint.alpha;
    return {under.r * (1 - a) + paint.r * a, under.g * (1 - a) + paint.g * a,
            under.b * (1 - a) + paint.b * a};
}

}  // namespace

platform::Picture IconRaster::render(const IconPicture& picture, int size) {
    platform::Picture out;
    out.width = size;
    out.height = size;
    // Starts all zero, so pixels wholly outside the frame stay transparent without being written.
    out.rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    // Small icons get more samples per pixel: their edges are most of what they show.
    const int grid = size <= 64 ? 8 : 4;
    // Canvas units per pixel: 32 at size 16, 1 at size 512.
    const double scale = IconPicture::canvas / size;
    const double skySpan = IconPicture::horizon - IconPicture::frameInset;
    std::vector<Bounds> boxes;
    // Kept in the order of picture.shapes, because the sampling loop uses one index for both.
    for (const auto& shape : picture.shapes) boxes.push_back(bounds(shape));
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Rgb sum;
            int covered = 0;
            for (int sy = 0; sy < grid; ++sy) {
                for (int sx = 0; sx < grid; ++sx) {
                    // The half step puts samples at the middle of their grid cells: at size 64 the
                    // first lies at 0.5 * 8 / 8 = 0.5 canvas units.
                    const double x = (px + (sx + 0.5) / grid) * scale;
                    const double y = (py + (sy + 0.5) / grid) * scale;
                    if (!IconPicture::inFrame(x, y)) continue;
                    // Halfway down the sky, y = 214 gives 190 / 380 = 0.5; below the horizon t
                    // stays at 1.
                    const double t = std::clamp((y - IconPicture::frameInset) / skySpan, 0.0, 1.0);
                    Rgb c{picture.skyTop.r + (picture.skyBottom.r - picture.skyTop.r) * t,
                          picture.skyTop.g + (picture.skyBottom.g - picture.skyTop.g) * t,
                          picture.skyTop.b + (picture.skyBottom.b - picture.skyTop.b) * t};
                    for (size_t i = 0; i < picture.shapes.size(); ++i)
                        if (boxes[i].contains(x, y) && inside(picture.shapes[i], x, y))
                            c = over(c, picture.shapes[i].paint);
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    ++covered;
                }
            }
            auto* pixel =
                &out.rgba[(static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) *
                          4];
            // Also keeps the divisions below from dividing by zero.
            if (covered == 0) continue;
            // Divides by the covered samples, not the whole grid, so edge pixels keep their full
            // colour and only their alpha drops.
            pixel[0] = static_cast<std::uint8_t>(std::lround(sum.r / covered));
            pixel[1] = static_cast<std::uint8_t>(std::lround(sum.g / covered));
            pixel[2] = static_cast<std::uint8_t>(std::lround(sum.b / covered));
            // With 16 of 64 samples inside the frame this is 63.75, rounded to 64.
            pixel[3] = static_cast<std::uint8_t>(std::lround(255.0 * covered / (grid * grid)));
        }
    }
    return out;
}

}  // namespace topple::icongen
