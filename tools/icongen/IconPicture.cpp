// The icon's drawing: every number here is the picture, so the icon changes only with this file.
#include "IconPicture.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace topple::icongen {
namespace {

constexpr double pi = 3.14159265358979323846;

Shape polygon(std::vector<Point> points, Paint paint) {
    Shape s;
    s.points = std::move(points);
    s.paint = paint;
    return s;
}

Shape circle(Point centre, double radius, Paint paint) {
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.centre = centre;
    s.radius = radius;
    s.paint = paint;
    return s;
}

Shape rect(double x0, double y0, double x1, double y1, Paint paint) {
    return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, paint);
}

// The tower leans about its foot's right corner; it is drawn in its own frame (x to the right,
// y up from the ground, its foot centred on x = 0) and tipped over as a whole.
struct Lean {
    Point pivot{364, 400};  // where the foot's right corner stands on the canvas
    double footRight = 62;
    double angle = 17 * pi / 180;  // clockwise: the top falls to the right
    Point place(double x, double y) const {
        const double dx = x - footRight;
        const double c = std::cos(angle), s = std::sin(angle);
        return {pivot.x + dx * c + y * s, pivot.y - (-dx * s + y * c)};
    }
    Shape box(double x0, double y0, double x1, double y1, Paint paint) const {
        return polygon({place(x0, y0), place(x1, y0), place(x1, y1), place(x0, y1)}, paint);
    }
};

// A small square turned by `turn` degrees about its centre: a loose piece in flight.
Shape piece(Point centre, double half, double turn, Paint paint) {
    const double a = turn * pi / 180, c = std::cos(a), s = std::sin(a);
    std::vector<Point> corners;
    for (const auto& [x, y] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}})
        corners.push_back({centre.x + x * c - y * s, centre.y + x * s + y * c});
    return polygon(std::move(corners), paint);
}

}  // namespace

bool IconPicture::inFrame(double x, double y) {
    const double lo = frameInset + frameRadius, hi = canvas - frameInset - frameRadius;
    const double cx = std::clamp(x, lo, hi), cy = std::clamp(y, lo, hi);
    const double dx = x - cx, dy = y - cy;
    return x >= frameInset && x <= canvas - frameInset && y >= frameInset && y <= canvas - frameInset &&
           dx * dx + dy * dy <= frameRadius * frameRadius;
}

IconPicture IconPicture::topple() {
    IconPicture p;
    const Paint moon{0xef, 0xe6, 0xc4};
    const Paint city{0x3d, 0x45, 0x7a};
    const Paint cityWindow{0xd9, 0xc0, 0x7a};
    const Paint grass{0x4c, 0x7c, 0x4e};
    const Paint field{0x3d, 0x60, 0x42};
    const Paint road{0x8f, 0x8c, 0x87};
    const Paint plaster{0xf7, 0xef, 0xdc};
    const Paint plasterSide{0xcf, 0xc3, 0xa8};
    const Paint concrete{0x9e, 0x9e, 0x99};
    const Paint window{0x2e, 0x3a, 0x5c};
    const Paint roofTile{0xa3, 0x38, 0x27};
    const Paint roofSide{0x7c, 0x2a, 0x1e};
    const Paint ball{0x23, 0x25, 0x2d};
    const Paint shine{0x62, 0x66, 0x78};
    const Paint spark{0xf2, 0x94, 0x33};
    const Paint trail{0xff, 0xff, 0xff, 0.3};

    auto& s = p.shapes;
    s.push_back(circle({118, 104}, 30, moon));
    // The dark town behind, as the stages have it.
    s.push_back(rect(24, 236, 104, 404, city));
    s.push_back(rect(52, 268, 66, 284, cityWindow));
    s.push_back(rect(420, 186, 488, 404, city));
    s.push_back(rect(448, 220, 462, 236, cityWindow));
    s.push_back(rect(0, 396, 512, 512, grass));
    s.push_back(rect(0, 440, 512, 458, road));
    s.push_back(rect(0, 458, 512, 512, field));

    // The tower: four plaster floors on concrete slabs under a tiled roof, each floor slipping a
    // little further than the one below as it goes over.
    const Lean lean;
    const double floorHeight = 60, slab = 10, half = 62;
    double y = 0;
    for (int floor = 0; floor < 4; ++floor) {
        const double shift = floor * 7.0;
        s.push_back(lean.box(-half + shift, y, half + shift, y + slab, concrete));
        y += slab;
        s.push_back(lean.box(-half + shift, y, half + shift, y + floorHeight, plaster));
        s.push_back(lean.box(half + shift - 16, y, half + shift, y + floorHeight, plasterSide));
        s.push_back(lean.box(-30 + shift, y + 16, 4 + shift, y + floorHeight - 12, window));
        y += floorHeight;
    }
    const double roofShift = 4 * 7.0;
    s.push_back(polygon({lean.place(-half - 8 + roofShift, y), lean.place(half + 8 + roofShift, y),
                         lean.place(roofShift, y + 70)},
                        roofTile));
    s.push_back(polygon(
        {lean.place(roofShift + 20, y), lean.place(half + 8 + roofShift, y), lean.place(roofShift, y + 70)},
        roofSide));

    // Pieces knocked loose, and the sparks where the ball struck.
    s.push_back(piece({446, 150}, 14, 28, plaster));
    s.push_back(piece({470, 212}, 10, -20, roofTile));
    s.push_back(piece({318, 92}, 9, 50, concrete));
    const Point hit{262, 300};
    for (const auto& [dx, dy, size] :
         {std::tuple{10.0, -34.0, 9.0}, {-6.0, 40.0, 8.0}, {24.0, 18.0, 7.0}, {-22.0, -16.0, 6.0}})
        s.push_back(piece({hit.x + dx, hit.y + dy}, size, 45, spark));

    // The cannon ball, come in from the left, with the streaks of its flight behind it.
    const Point centre{214, 292};
    const double radius = 46;
    const double dirX = 0.97, dirY = 0.243;  // its flight, a little downwards
    for (const auto& [offset, length] : {std::pair{-26.0, 104.0}, {0.0, 150.0}, {26.0, 104.0}}) {
        const Point from{centre.x - dirY * offset - dirX * 30, centre.y + dirX * offset - dirY * 30};
        const Point to{from.x - dirX * length, from.y - dirY * length};
        const double w = 5;
        s.push_back(polygon({{from.x - dirY * w, from.y + dirX * w},
                             {from.x + dirY * w, from.y - dirX * w},
                             {to.x + dirY * w * 0.4, to.y - dirX * w * 0.4},
                             {to.x - dirY * w * 0.4, to.y + dirX * w * 0.4}},
                            trail));
    }
    s.push_back(circle(centre, radius, ball));
    s.push_back(circle({centre.x - 15, centre.y - 15}, 12, shine));
    return p;
}

}  // namespace topple::icongen
