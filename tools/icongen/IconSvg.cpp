// SVG output: the rounded frame as a clip path, the sky as a vertical gradient in canvas units.
#include "IconSvg.h"

#include <cstdio>

namespace topple::icongen {
namespace {

// The two decimals guarantee a point, so stripping zeros stops there at the latest: 100.00 becomes
// "100." and then "100", while 0.30 becomes "0.3".
std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and is trimmed to "-0"; it is written as
    // plain zero.
    return s == "-0" ? "0" : s;
}

std::string colour(const Paint& p) {
    // Exactly "#", six hex digits and the closing null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", p.r, p.g, p.b);
    return text;
}

std::string fill(const Paint& p) {
    std::string s = " fill=\"" + colour(p) + "\"";
    // Left out for opaque paint, as SVG's default is 1.
    if (p.alpha < 1) s += " fill-opacity=\"" + number(p.alpha) + "\"";
    return s;
}

}  // namespace

// Shapes are written in their stored order, since SVG paints later elements over earlier ones,
// just as the raster blends them.
std::string IconSvg::write(const IconPicture& picture) {
    const std::string size = number(IconPicture::canvas);
    const std::string inset = number(IconPicture::frameInset);
    const std::string side = number(IconPicture::canvas - 2 * IconPicture::frameInset);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + " " + size + "\">\n";
    out += "  <defs>\n";
    // Runs from y 24 to 404, the span IconRaster uses; beyond its ends a gradient holds the end
    // colour, which matches the clamp there.
    out += "    <linearGradient id=\"sky\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" + inset +
           "\" x2=\"0\" y2=\"" + number(IconPicture::horizon) + "\">\n";
    out += "      <stop offset=\"0\" stop-color=\"" + colour(picture.skyTop) + "\"/>\n";
    out += "      <stop offset=\"1\" stop-color=\"" + colour(picture.skyBottom) + "\"/>\n";
    out += "    </linearGradient>\n";
    // Only rx is given: SVG takes ry from it, so the corners are quarter circles as in inFrame.
    // The side is 512 - 2 * 24 = 464.
    out += "    <clipPath id=\"frame\">\n      <rect x=\"" + inset + "\" y=\"" + inset + "\" width=\"" +
           side + "\" height=\"" + side + "\" rx=\"" + number(IconPicture::frameRadius) +
           "\"/>\n    </clipPath>\n";
    out += "  </defs>\n";
    out += "  <g clip-path=\"url(#frame)\">\n";
    out += "    <rect width=\"" + size + "\" height=\"" + size + "\" fill=\"url(#sky)\"/>\n";
    for (const auto& shape : picture.shapes) {
        if (shape.kind == Shape::Kind::Circle) {
            out += "    <circle cx=\"" + number(shape.centre.x) + "\" cy=\"" + number(shape.centre.y) +
                   "\" r=\"" + number(shape.radius) + "\"" + fill(shape.paint) + "/>\n";
            continue;
        }
        // A rectangle from (0, 396) to (512, 512) becomes "M0 396 L512 396 L512 512 L0 512", and
        // the Z added below closes it.
        std::string d;
        for (size_t i = 0; i < shape.points.size(); ++i)
            d += (i ? " L" : "M") + number(shape.points[i].x) + " " + number(shape.points[i].y);
        out += "    <path d=\"" + d + " Z\"" + fill(shape.paint) + "/>\n";
    }
    out += "  </g>\n</svg>\n";
    return out;
}

}  // namespace topple::icongen
