// Every part is cut into chunky pieces so the fracture layer can knock out a few metres at a time;
// coordinates are rounded before bonds are found, so the bonds match the numbers in the file.
#include "Builder.h"

#include <algorithm>
#include <cmath>

#include "platform/fracture/PieceShape.h"

namespace buildgen {
namespace {
struct PaletteEntry {
    const char* name;
    glm::dvec3 color;
    double density;  // game density: a piece stands for a stretch of hollow wall, so about a tenth of the
                     // real one
};
// Indexed by the numeric value of Mat, so the rows must stay in the order of that enum; a new
// material needs its row at the matching place.
const PaletteEntry palette[] = {
    {"concrete", {0.62, 0.62, 0.6}, 240},  {"brick", {0.66, 0.3, 0.22}, 190},
    {"glass", {0.55, 0.74, 0.86}, 120},    {"wood", {0.56, 0.39, 0.22}, 70},
    {"roof tile", {0.58, 0.2, 0.14}, 170}, {"steel", {0.46, 0.5, 0.56}, 400},
    {"stone", {0.72, 0.68, 0.6}, 260},     {"plaster", {0.9, 0.87, 0.8}, 160},
    {"copper", {0.36, 0.62, 0.52}, 300},   {"lacquer", {0.72, 0.14, 0.1}, 90},
    {"gold", {0.86, 0.68, 0.24}, 500},     {"slate", {0.3, 0.33, 0.38}, 200},
};

// Rounds to four decimals. A tiny negative such as -0.00004 rounds to negative zero, which the
// second line turns into plain 0, so no minus sign reaches the stored numbers.
double round4(double v) {
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0 : r;
}
float f4(double v) {
    return static_cast<float>(round4(v));
}
std::array<float, 3> a3(glm::dvec3 v) {
    return {f4(v.x), f4(v.y), f4(v.z)};
}
// The smallest number of equal parts no longer than side, and at least one even for a zero length:
// 9 m at 4 m gives ceil(2.25) = 3 parts of 3 m. The 1e-9 keeps an exact multiple that comes out a
// hair too large, such as 8.0000000001 / 4, from gaining a third cut.
int cuts(double length, double side) {
    return std::max(1, static_cast<int>(std::ceil(length / side - 1e-9)));
}
}  // namespace

Builder::Builder(std::string name, std::string style) {
    t_.name = std::move(name);
    t_.style = std::move(style);
}

glm::dvec3 Builder::paletteColor(Mat m) {
    return palette[static_cast<int>(m)].color;
}

// Takes effect when the material is first used, because material() copies the colour then; a tint
// added after that leaves the copied colour alone, unlike repaint().
void Builder::tint(Mat m, glm::dvec3 color) {
    tints_.push_back({m, color});
}

// Returns the material's index in the template, registering it on first use. used_ and
// t_.materials grow together, so a position in one is valid in the other, and pieces store that
// index.
int Builder::material(Mat m) {
    const auto it = std::find(used_.begin(), used_.end(), m);
    if (it != used_.end()) return static_cast<int>(it - used_.begin());
    used_.push_back(m);
    const PaletteEntry& e = palette[static_cast<int>(m)];
    glm::dvec3 color = e.color;
    // There is no break, so the latest tint recorded for a material wins over earlier ones.
    for (const auto& [tm, c] : tints_)
        if (tm == m) color = c;
    t_.materials.push_back({e.name, {f4(color.x), f4(color.y), f4(color.z)}, f4(e.density)});
    return static_cast<int>(used_.size()) - 1;
}

// Covers both cases: the recorded tint serves a material that has yet to be used, and one already
// registered has its colour changed in place, which keeps the indices held by the pieces valid.
void Builder::repaint(Mat m, glm::dvec3 color) {
    tints_.push_back({m, color});
    const auto it = std::find(used_.begin(), used_.end(), m);
    if (it != used_.end()) t_.materials[static_cast<std::size_t>(it - used_.begin())].color = a3(color);
}

// Counts the names that begin with the part and a space, which includes longer part names. After
// "front wall 1" and "front wall glass 1" the next plain piece is "front wall 3": numbers may
// skip, but they don't repeat within a part.
std::string Builder::nextName(const std::string& part) {
    int n = 1;
    for (const auto& r : raw_)
        if (r.name.compare(0, part.size() + 1, part + " ") == 0) ++n;
    return part + " " + std::to_string(n);
}

void Builder::box(const std::string& part, glm::dvec3 lo, glm::dvec3 hi, Mat m) {
    raw_.push_back({nextName(part), true, glm::min(lo, hi), glm::max(lo, hi), {}, material(m)});
}

// A 12 x 0.8 x 8 m slab with the default side becomes 3 x 1 x 2 = 6 boxes. The corners may come in
// either order, and pieces are added from the bottom layer up.
void Builder::block(const std::string& part, glm::dvec3 lo, glm::dvec3 hi, Mat m, double side) {
    const glm::dvec3 a = glm::min(lo, hi), b = glm::max(lo, hi), d = b - a;
    const int nx = cuts(d.x, side), ny = cuts(d.y, side), nz = cuts(d.z, side);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            for (int k = 0; k < nz; ++k) {
                // Corners are worked out as fractions of the whole box instead of by adding up
                // steps, so the end of one piece and the start of its neighbour come from the same
                // expression and the faces meet without drift.
                const glm::dvec3 p0 = a + d * glm::dvec3(double(i) / nx, double(j) / ny, double(k) / nz);
                const glm::dvec3 p1 =
                    a + d * glm::dvec3(double(i + 1) / nx, double(j + 1) / ny, double(k + 1) / nz);
                box(part, p0, p1, m);
            }
}

// The box corners stay empty here; finish() derives the bounds of a convex piece from its points.
void Builder::convex(const std::string& part, const std::vector<glm::dvec3>& points, Mat m) {
    raw_.push_back({nextName(part), false, {}, {}, points, material(m)});
}

// Lays piers and openings alternately from a to b, n + 1 piers around n openings, and hands each
// solid part to block() for cutting. The opening count is a wish: it shrinks until the piers are
// at least minSide wide.
void Builder::wall(const std::string& part, bool alongX, double a, double b, double t0, double t1, double y0,
                   double y1, Mat m, const Openings& o) {
    auto put = [&](const std::string& p, double s0, double s1, double h0, double h1, Mat mm) {
        if (alongX)
            block(p, {s0, h0, t0}, {s1, h1, t1}, mm);
        else
            block(p, {t0, h0, s0}, {t1, h1, s1}, mm);
    };
    const double length = b - a;
    // For a 3.2 m wall asked for two 1.2 m windows, the piers would be 0.8 / 3 = 0.27 m, so one
    // window is dropped and the piers become 1.0 m. If none fits, the wall is solid and a
    // requested door goes too.
    int n = o.windows;
    while (n > 0 && (length - n * o.width) / (n + 1) < minSide) --n;
    if (n == 0) {
        put(part, a, b, y0, y1, m);
        return;
    }
    const double pier = (length - n * o.width) / (n + 1);
    double pos = a;
    for (int i = 0; i <= n; ++i) {
        put(part, pos, pos + pier, y0, y1, m);
        pos += pier;
        if (i == n) break;
        // With an even count the door falls on the opening just past the middle towards b: index 2
        // of 4.
        const bool isDoor = o.door && i == n / 2;
        // A full-height bay is one sheet of glass without sill or lintel. A door bay passes on to
        // the code below, so it stays open and gets a lintel.
        if (o.fullHeight && o.glass && !isDoor) {
            put(part + " glass", pos, pos + o.width, y0, y1, Mat::Glass);
            pos += o.width;
            continue;
        }
        const double bottom = isDoor ? y0 : y0 + o.sill;
        // Both limits keep the lintel at least minSide high. In a 2.8 m storey a door is cut from
        // 2.4 to 2.0 m, and a window with its sill at 0.9 and height 1.4 ends at 2.0 instead of
        // 2.3. With toTop the window reaches y1 and the lintel step below places nothing.
        double top = isDoor ? std::min(y0 + 2.4, y1 - minSide) : bottom + o.height;
        top = o.toTop && !isDoor ? y1 : std::min(top, y1 - minSide);
        if (!isDoor) put(part, pos, pos + o.width, y0, bottom, m);
        // A pane lower than minSide is left out, and the opening stays empty.
        if (o.glass && !isDoor && top - bottom >= minSide)
            put(part + " glass", pos, pos + o.width, bottom, top, Mat::Glass);
        if (top < y1) put(part, pos, pos + o.width, top, y1, m);
        pos += o.width;
    }
}

void Builder::roof(const std::string& part, double x0, double x1, double z0, double z1, double y0,
                   double height, const RoofShape& s, Mat m) {
    // A roof taller than a piece is stacked from frusta: each layer's flat top is the next one's base.
    const double cx = (x0 + x1) / 2, cz = (z0 + z1) / 2, ax = (x1 - x0) / 2, az = (z1 - z0) / 2;
    // Each layer takes an equal share of the height. A pyramid 6.6 m high over a half-width of 3
    // gets two layers, the first narrowing from 3 to 1.5 and the second from 1.5 to 0.
    const int layers = cuts(height, maxSide);
    for (int l = 0; l < layers; ++l) {
        const double t0 = double(l) / layers, t1 = double(l + 1) / layers;
        auto at = [](double a, double top, double t) { return a - (a - top) * t; };
        RoofShape layer = s;
        const double lx = s.slopeX ? at(ax, s.topX, t0) : ax, lz = s.slopeZ ? at(az, s.topZ, t0) : az;
        layer.topX = s.slopeX ? at(ax, s.topX, t1) : 0;
        layer.topZ = s.slopeZ ? at(az, s.topZ, t1) : 0;
        roofLayer(part, cx, cz, lx, lz, y0 + height * t0, height / layers, layer, m);
    }
}

// Treats the roof as a height over (u, w), the distances from the centre, and builds one quarter
// mirrored by sx and sz. The surface is the lowest of its planes, so the solid under any cell is
// convex and is fully given by its corners plus the points where creases cross it. A sloping axis
// needs a top smaller than its base, or h() divides by zero.
void Builder::roofLayer(const std::string& part, double cx, double cz, double ax, double az, double y0,
                        double height, const RoofShape& s, Mat m) {
    auto h = [&](double u, double w) {
        double f = 1;
        if (s.slopeX) f = std::min(f, (ax - u) / (ax - s.topX));
        if (s.slopeZ) f = std::min(f, (az - w) / (az - s.topZ));
        return y0 + height * std::max(0.0, f);
    };
    // Creases of the roof surface as lines p·(u, w) = c.
    struct Line {
        double pu, pw, c;
    };
    std::vector<Line> creases;
    if (s.slopeX) creases.push_back({1, 0, s.topX});
    if (s.slopeZ) creases.push_back({0, 1, s.topZ});
    if (s.slopeX && s.slopeZ) {
        // (ax - u)(az - topZ) = (az - w)(ax - topX)
        const double kx = az - s.topZ, kz = ax - s.topX;
        // The hip line, where both slopes have the same height, rearranged into the form pu * u +
        // pw * w = c.
        creases.push_back({-kx, kz, az * kz - ax * kx});
    }
    const int nu = cuts(ax, maxSide), nw = cuts(az, maxSide);
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sz = -1; sz <= 1; sz += 2)
            for (int i = 0; i < nu; ++i)
                for (int k = 0; k < nw; ++k) {
                    const double u0 = ax * i / nu, u1 = ax * (i + 1) / nu, w0 = az * k / nw,
                                 w1 = az * (k + 1) / nw;
                    // The four cell corners must stay first, because the base of the piece is made
                    // from top[0] to top[3]; crease points are appended after them.
                    std::vector<glm::dvec2> top = {{u0, w0}, {u1, w0}, {u1, w1}, {u0, w1}};
                    auto inside = [&](glm::dvec2 p) {
                        return p.x >= u0 - 1e-9 && p.x <= u1 + 1e-9 && p.y >= w0 - 1e-9 && p.y <= w1 + 1e-9;
                    };
                    const Line edges[] = {{1, 0, u0}, {1, 0, u1}, {0, 1, w0}, {0, 1, w1}};
                    // Solves the two line equations by Cramer's rule. Parallel lines have no
                    // single crossing and are skipped, as are crossings outside the cell.
                    auto meet = [&](const Line& l, const Line& e) {
                        const double det = l.pu * e.pw - l.pw * e.pu;
                        if (std::abs(det) < 1e-12) return;
                        const glm::dvec2 p((l.c * e.pw - l.pw * e.c) / det, (l.pu * e.c - l.c * e.pu) / det);
                        if (inside(p)) top.push_back(p);
                    };
                    for (std::size_t c = 0; c < creases.size(); ++c) {
                        for (const Line& e : edges) meet(creases[c], e);
                        for (std::size_t d = c + 1; d < creases.size(); ++d) meet(creases[c], creases[d]);
                    }
                    std::vector<glm::dvec3> pts;
                    for (int c = 0; c < 4; ++c) pts.push_back({cx + sx * top[c].x, y0, cz + sz * top[c].y});
                    for (const auto& p : top) pts.push_back({cx + sx * p.x, h(p.x, p.y), cz + sz * p.y});
                    convex(part, pts, m);
                }
}

// Stacks rings of hollow wedges up to capBase and closes the shell with four solid quarters. The
// inner radius r - t must not fall below capBase, or the inner square roots get a negative
// argument: r = 3 and t = 0.8 give 2.2 against 2.14.
void Builder::dome(const std::string& part, double cx, double y0, double cz, double r, double t, Mat m) {
    const double pi = 3.14159265358979323846;
    const double capRadius = std::min(3.8, 0.7 * r);
    const double capBase = std::sqrt(r * r - capRadius * capRadius);
    const int rings = cuts(capBase, 2.5);
    const double ri = r - t;
    for (int k = 0; k < rings; ++k) {
        const double ya = capBase * k / rings, yb = capBase * (k + 1) / rings;
        const double oa = std::sqrt(r * r - ya * ya), ob = std::sqrt(r * r - yb * yb);
        const double ia = std::sqrt(ri * ri - ya * ya), ib = std::sqrt(ri * ri - yb * yb);
        int n = cuts(2 * pi * oa, 3.6);
        // Rounds up to a multiple of four, which keeps the ring symmetric about both axes. For a
        // radius of 3.6 the 22.6 m circumference needs 7 segments and gets 8.
        n = (n + 3) / 4 * 4;
        // Alternate rings are turned by half a segment, like courses of masonry.
        const double shift = (k % 2) * pi / n;
        for (int s = 0; s < n; ++s) {
            const double f0 = shift + 2 * pi * s / n, f1 = shift + 2 * pi * (s + 1) / n;
            std::vector<glm::dvec3> pts;
            for (double f : {f0, f1}) {
                const glm::dvec2 d(std::cos(f), std::sin(f));
                pts.push_back({cx + oa * d.x, y0 + ya, cz + oa * d.y});
                pts.push_back({cx + ia * d.x, y0 + ya, cz + ia * d.y});
                pts.push_back({cx + ob * d.x, y0 + yb, cz + ob * d.y});
                pts.push_back({cx + ib * d.x, y0 + yb, cz + ib * d.y});
            }
            convex(part, pts, m);
        }
    }
    for (int q = 0; q < 4; ++q) {
        std::vector<glm::dvec3> pts;
        const double levels[] = {capBase, (capBase + r) / 2, (capBase + 3 * r) / 4};
        for (double y : levels) {
            const double rad = std::sqrt(std::max(0.0, r * r - y * y));
            // The centre point at each level gives the quarter flat inner faces on which it meets
            // its neighbours.
            pts.push_back({cx, y0 + y, cz});
            for (int a = 0; a <= 4; ++a) {
                const double f = pi / 2 * (q + a / 4.0);
                pts.push_back({cx + rad * std::cos(f), y0 + y, cz + rad * std::sin(f)});
            }
        }
        pts.push_back({cx, y0 + r, cz});
        convex(part + " cap", pts, m);
    }
}

void Builder::merlons(const std::string& part, bool alongX, double a, double b, double t0, double t1,
                      double y0, double h, Mat m) {
    const double w = 1.0, length = b - a;
    // The count comes from equal merlons and gaps of 1 m, then step stretches the gaps so the last
    // merlon ends exactly at b. A length of 11.6 gives 6 merlons, 2.12 m apart, with gaps of 1.12
    // m.
    const int n = std::max(2, static_cast<int>(std::round((length + w) / (2 * w))));
    const double step = (length - w) / (n - 1);
    for (int i = 0; i < n; ++i) {
        const double s0 = a + i * step;
        if (alongX)
            box(part, {s0, y0, t0}, {s0 + w, y0 + h, t1}, m);
        else
            box(part, {t0, y0, s0}, {t1, y0 + h, s0 + w}, m);
    }
}

// Works on a copy of the template, so the builder keeps its own state. Shapes, masses and bonds
// are all taken from the rounded piece, not from the raw coordinates.
platform::BuildingTemplate Builder::finish(std::uint64_t seed, float strength) {
    platform::BuildingTemplate t = t_;
    t.seed = seed;
    t.strength = strength;
    for (const Raw& r : raw_) {
        platform::BuildingPiece p;
        p.name = r.name;
        p.material = r.material;
        if (r.isBox) {
            p.shape = platform::PieceShapeKind::Box;
            p.position = a3((r.lo + r.hi) * 0.5);
            p.size = a3(r.hi - r.lo);
        } else {
            p.shape = platform::PieceShapeKind::Convex;
            glm::dvec3 lo = r.points.front(), hi = lo;
            for (const auto& q : r.points) {
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
            }
            p.position = a3((lo + hi) * 0.5);
            // The origin is read back from the rounded position, so that position plus local point
            // gives the world point to within the rounding.
            const glm::dvec3 origin(p.position[0], p.position[1], p.position[2]);
            for (const auto& q : r.points) {
                const auto local = a3(q - origin);
                // Points that coincide after rounding are stored once. At the eaves, for example,
                // the roof height is zero and top points fall on base points.
                if (std::find(p.points.begin(), p.points.end(), local) == p.points.end())
                    p.points.push_back(local);
            }
        }
        const auto shape = platform::PieceShape::of(p);
        // A piece for which no shape can be made keeps zero mass and no ground flag.
        const double volume = shape ? shape->volume() : 0;
        p.ground = shape && shape->boundsMin().y < 1e-3;
        p.mass = static_cast<float>(std::round(volume * t.materials[r.material].density * 100.0) / 100.0);
        t.pieces.push_back(std::move(p));
    }
    // Bonds come last because they are sought among the finished pieces of the whole list.
    t.bonds = platform::PieceShape::touchingPairs(t.pieces);
    return t;
}

}  // namespace buildgen
