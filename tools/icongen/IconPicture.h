// The program's icon as flat shapes on a 512 x 512 canvas (y down, as in SVG): a dusk sky, the
// ground, a tower of the game's plaster and roof tile toppling over, and the cannon ball that
// struck it. One description feeds both the scalable icon and every PNG size.
#pragma once

#include <cstdint>
#include <vector>

namespace topple::icongen {

struct Point {
    double x = 0;
    double y = 0;
};

struct Paint {
    std::uint8_t r = 0, g = 0, b = 0;
    double alpha = 1;
};

struct Shape {
    enum class Kind { Polygon, Circle };
    Kind kind = Kind::Polygon;
    std::vector<Point> points;  // a polygon's corners, in order
    Point centre;               // a circle's centre and radius
    double radius = 0;
    Paint paint;
};

class IconPicture {
  public:
    static constexpr double canvas = 512;
    // The rounded square everything is clipped to.
    static constexpr double frameInset = 24;
    static constexpr double frameRadius = 80;
    // The sky runs from skyTop at the frame's top to skyBottom at the horizon.
    static constexpr double horizon = 404;
    Paint skyTop{0x2b, 0x33, 0x66};
    Paint skyBottom{0x78, 0x76, 0xb2};
    // Drawn in order over the sky.
    std::vector<Shape> shapes;

    // Topple's icon.
    static IconPicture topple();

    // Whether a canvas point lies inside the rounded frame.
    static bool inFrame(double x, double y);
};

}  // namespace topple::icongen
