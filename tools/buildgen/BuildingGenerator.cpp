// Each building is a composition of a few architectural masses; the seed varies colours, window
// rhythm and small proportions, the design table fixes what kind of building each number is.
#include "BuildingGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "Builder.h"
#include "platform/core/Application.h"
#include "platform/core/Random.h"
#include "platform/fracture/PieceShape.h"

namespace buildgen {
namespace {
using platform::Random;
using Openings = Builder::Openings;
using V = glm::dvec3;

// Equal to Builder::minSide, so a wall or slab of this thickness just meets the smallest extent
// that check() accepts.
constexpr double T = 0.8;  // wall and slab thickness

// Quantised draws keep the files readable: a tenth of a metre is plenty of variety.
double pick(double lo, double hi) {
    // The span is rounded to whole tenths before it becomes an integer, because 3.0 - 2.6 in
    // binary may come out just under 0.4 and would otherwise lose a step.
    return lo + 0.1 * Random::range(0, static_cast<int>(std::round((hi - lo) * 10)) + 1);
}
int pickInt(int lo, int hi) {
    return Random::range(lo, hi + 1);
}

// Must run before the first piece of a listed material is made, as the builder fixes its colour at
// that point. Each entry takes one random draw, whether or not the building uses the material, so
// changing a list shifts the later draws of that building.
void tintAll(Builder& b, std::initializer_list<Mat> mats) {
    for (Mat m : mats) {
        const double f = pick(0.9, 1.08);
        b.tint(m, glm::clamp(Builder::paletteColor(m) * f, V(0), V(1)));
    }
}

// The sill and the other flags keep their defaults. A count of 0 is the usual way to ask for a
// solid wall.
Openings win(int n, double width = 1.2, double height = 1.4, bool glass = false) {
    Openings o;
    o.windows = n;
    o.width = width;
    o.height = height;
    o.glass = glass;
    return o;
}

// The height of 0 has no effect: a full-height bay spans the whole storey, and a door bay takes
// its own height.
Openings curtain(int n, double width) {
    Openings o = win(n, width, 0, true);
    o.fullHeight = true;
    return o;
}

// The description of a stack of storeys, read by floors(). Front is the low z side and back the
// high one; the coordinates are the outer faces, with walls growing inwards by T. A base other
// than 0 means the stack stands on something, and it then gets no door.
struct Floors {
    Floors(double left, double right, double frontZ, double backZ, double base = 0)
        : x0(left), x1(right), z0(frontZ), z1(backZ), y0(base) {}
    double x0, x1, z0, z1, y0;
    int count = 1;
    double wallH = 2.8;
    Mat wall = Mat::Brick, slab = Mat::Concrete;
    Openings front, side, back;
    bool door = true;
    int slabEvery = 1;
    bool glassSides = false;  // side walls are single glass panes
};

// Storeys of perimeter walls with a slab on top of each (or every slabEvery-th); returns the top.
double floors(Builder& b, const Floors& f) {
    double y = f.y0;
    for (int s = 0; s < f.count; ++s) {
        Openings fr = f.front;
        // Overrides the door flag of the front openings: a door appears in the lowest storey of a
        // stack that starts on the ground. Upper parts built by a second call therefore stay
        // closed without being told.
        fr.door = f.door && s == 0 && f.y0 == 0;
        b.wall("front wall", true, f.x0, f.x1, f.z0, f.z0 + T, y, y + f.wallH, f.wall, fr);
        // Front and back walls take the full width and the side walls fit between them, inset by T
        // at both ends, so the corners touch without overlapping.
        b.wall("back wall", true, f.x0, f.x1, f.z1 - T, f.z1, y, y + f.wallH, f.wall, f.back);
        const Mat side = f.glassSides ? Mat::Glass : f.wall;
        b.wall("side wall", false, f.z0 + T, f.z1 - T, f.x0, f.x0 + T, y, y + f.wallH, side, f.side);
        b.wall("side wall", false, f.z0 + T, f.z1 - T, f.x1 - T, f.x1, y, y + f.wallH, side, f.side);
        y += f.wallH;
        // The last storey gets a slab whatever slabEvery says, so the caller has a flat top to
        // build on. Four 3 m storeys with a slab after every second one reach 3 + 3 + 0.8 + 3 + 3
        // + 0.8 = 13.6 m.
        if ((s + 1) % f.slabEvery == 0 || s == f.count - 1) {
            b.block("floor slab", {f.x0, y, f.z0}, {f.x1, y + T, f.z1}, f.slab);
            y += T;
        }
    }
    return y;
}

// Slopes along z alone, so the ridge runs the whole length in x and the gable ends stand at the
// sides.
void gable(Builder& b, double x0, double x1, double z0, double z1, double y, double h, Mat m) {
    b.roof("roof", x0, x1, z0, z1, y, h, {false, true, 0, 0}, m);
}

// Ridge running front to back: the gable end faces the street.
void frontGable(Builder& b, double x0, double x1, double z0, double z1, double y, double h, Mat m) {
    b.roof("roof", x0, x1, z0, z1, y, h, {true, false, 0, 0}, m);
}

void hip(Builder& b, double x0, double x1, double z0, double z1, double y, double h, Mat m) {
    // The ridge takes the difference of the two half-sizes, so the roof draws in by the same
    // distance on all four sides. A 12 x 8.8 m base has halves 6 and 4.4, giving a ridge 1.6 m to
    // either side of the centre; a square base gives a point.
    const double ax = (x1 - x0) / 2, az = (z1 - z0) / 2;
    b.roof("roof", x0, x1, z0, z1, y, h, {true, true, std::max(0.0, ax - az), std::max(0.0, az - ax)}, m);
}

// Unlike hip(), this rises to a point on an oblong base too, with slopes of different steepness.
void pyramid(Builder& b, double x0, double x1, double z0, double z1, double y, double h, Mat m) {
    b.roof("roof", x0, x1, z0, z1, y, h, {true, true, 0, 0}, m);
}

// The side strips fit between the front and back ones, as the walls in floors() do, so the corners
// are filled once.
void parapet(Builder& b, double x0, double x1, double z0, double z1, double y, Mat m, double h = 0.8) {
    b.block("parapet", {x0, y, z0}, {x1, y + h, z0 + T}, m);
    b.block("parapet", {x0, y, z1 - T}, {x1, y + h, z1}, m);
    b.block("parapet", {x0, y, z0 + T}, {x0 + T, y + h, z1 - T}, m);
    b.block("parapet", {x1 - T, y, z0 + T}, {x1, y + h, z1 - T}, m);
}

// A narrow solid column from y0 to y1, cut every few metres.
void column(Builder& b, double cx, double cz, double side, double y0, double y1, Mat m) {
    b.block("column", {cx - side / 2, y0, cz - side / 2}, {cx + side / 2, y1, cz + side / 2}, m);
}

// ---- building kinds ----

enum class Roof { Gable, FrontGable, Hip };

// Width w is the full footprint, chimney included. A wallH or pitch of 0 asks for a random value,
// while a given one takes no draw, so setting it also changes the values drawn after it.
void house(Builder& b, double w, double d, int storeys, Mat wall, Mat roof, Roof kind, bool chimney,
           double wallH = 0, double pitch = 0) {
    tintAll(b, {wall, roof});
    Floors f{-w / 2, w / 2, -d / 2, d / 2};
    f.count = storeys;
    f.wallH = wallH > 0 ? wallH : pick(2.6, 3.0);
    f.wall = wall;
    f.front = win(w > 8 ? 3 : 2, pick(1.0, 1.4));
    f.side = win(d > 6 ? 1 : 0);
    f.back = win(w > 10 ? 2 : 0);
    // Gives up the last metre on the right to the chimney. It has to happen before floors(), since
    // walls, slabs and roof are all laid out from f.x1.
    if (chimney) f.x1 -= 1;
    const double top = floors(b, f);
    // The roof height follows the side that slopes, the walled width for a front gable and the
    // depth otherwise. The garden shed shows why pitch can be given: 0.9 * 6 * 0.8 = 4.32 m on top
    // of 4.4 m of walls and slab makes 8.72 m, above the 8 m that check() asks for.
    const double h =
        (pitch > 0 ? pitch : pick(0.45, 0.6)) * (kind == Roof::FrontGable ? (f.x1 - f.x0) * 0.8 : d);
    if (kind == Roof::Hip)
        hip(b, f.x0, f.x1, f.z0, f.z1, top, h, roof);
    else if (kind == Roof::FrontGable)
        frontGable(b, f.x0, f.x1, f.z0, f.z1, top, h, roof);
    else
        gable(b, f.x0, f.x1, f.z0, f.z1, top, h, roof);
    // The stack starts at the ground against the side wall and ends at 70 percent of the roof's
    // height.
    if (chimney) b.block("chimney", {f.x1, 0, -0.5}, {f.x1 + 1, top + h * 0.7, 0.5}, Mat::Brick);
}

void office(Builder& b, double w, double d, int storeys, Mat wall, int frontWindows, bool plantRoom) {
    tintAll(b, {wall, Mat::Glass});
    Floors f{-w / 2, w / 2, -d / 2, d / 2};
    f.count = storeys;
    f.wallH = 3.0;
    f.wall = wall;
    f.front = win(frontWindows, pick(1.3, 1.7), 1.3, true);
    // Windows now run from the sill to the top of the storey, so the 1.3 m height passed above is
    // not used. In a 3 m storey the pane is 2.1 m high, with no lintel piece over it.
    f.front.toTop = true;
    f.side = win(0);
    f.back = win(0);
    // A slab after every second storey lowers the piece count; check() allows 250 pieces at most.
    f.slabEvery = 2;
    const double top = floors(b, f);
    parapet(b, f.x0, f.x1, f.z0, f.z1, top, wall);
    if (plantRoom) b.block("plant room", {-2, top, -1.2}, {2, top + 2.4, 1.6}, Mat::Steel);
}

// Curtain-walled tower: steel piers and floor-high glass in front, plain back, one glass pane per
// side; slabs every third storey keep tall towers within the piece budget.
void skyscraper(Builder& b, double w, double d, int storeys, int setbackAt, bool spire) {
    tintAll(b, {Mat::Glass, Mat::Steel});
    // Builds one section of the given width from y0 and returns its top, which is where the next
    // section or the roof details start.
    auto shell = [&](double width, double y0, int count) {
        Floors f{-width / 2, width / 2, -d / 2, d / 2, y0};
        f.count = count;
        f.wallH = 3.2;
        f.wall = Mat::Steel;
        f.slabEvery = 3;
        const int bays = width > 8.5 ? 3 : (width > 6.5 ? 2 : 1);
        // What bays + 1 piers of width T leave over is shared out between the panes. For a width
        // of 10 there are three bays, each (10 - 3.2) / 3 = 2.27 m wide.
        f.front = curtain(bays, (width - (bays + 1) * T) / bays);
        f.back = win(0);
        f.side = win(0);
        f.glassSides = true;
        return floors(b, f);
    };
    double top = 0, width = w;
    if (setbackAt > 0) {
        top = shell(w, 0, setbackAt);
        // The upper section steps in by 1.6 m at the left and right and keeps the full depth.
        // width is updated because the parapet below must follow the upper section, not the lower
        // one.
        width = w - 3.2;
        top = shell(width, top, storeys - setbackAt);
    } else {
        top = shell(w, 0, storeys);
    }
    if (spire) {
        // The parts of the spire fit one on another: a crown 3.2 m square, a roof on it tapering
        // to a half-size of 0.4, and a mast 0.8 m thick that starts at 2.4 + 3.2 = 5.6 m above the
        // top slab.
        b.block("crown", {-1.6, top, -1.6}, {1.6, top + 2.4, 1.6}, Mat::Steel);
        b.roof("spire", -1.6, 1.6, -1.6, 1.6, top + 2.4, 3.2, {true, true, 0.4, 0.4}, Mat::Steel);
        column(b, 0, 0, 0.8, top + 5.6, top + 9.6, Mat::Steel);
    } else {
        parapet(b, -width / 2, width / 2, -d / 2, d / 2, top, Mat::Steel, 1.2);
    }
}

// topKind chooses the finish: 0 a tiled pyramid, 1 a copper dome, and any other value a clock
// stage with a slate spire. The plan is square, so the dome's radius can be half the width.
void tower(Builder& b, double w, int storeys, Mat wall, int topKind) {
    tintAll(b, {wall, Mat::RoofTile, Mat::Copper});
    Floors f{-w / 2, w / 2, -w / 2, w / 2};
    f.count = storeys;
    f.wallH = 3.0;
    f.wall = wall;
    f.front = win(1, 1.4);
    f.side = win(1, 1.2);
    f.back = win(1, 1.2);
    f.slabEvery = 2;
    double top = floors(b, f);
    if (topKind == 0) {
        pyramid(b, f.x0, f.x1, f.z0, f.z1, top, w * 1.1, Mat::RoofTile);
    } else if (topKind == 1) {
        b.dome("dome", 0, top, 0, w / 2, T, Mat::Copper);
    } else {
        // Clock stage, then a steep spire.
        b.block("clock", {f.x0, top, f.z0}, {f.x1, top + 2.4, f.z1}, Mat::Stone);
        // The faces stand out 0.8 m in front of and behind the clock stage and touch it. Having
        // one on both sides keeps the footprint centred in depth, which check() tests.
        b.box("clock face", {-1, top + 0.4, f.z0 - 0.8}, {1, top + 2.0, f.z0}, Mat::Gold);
        b.box("clock face", {-1, top + 0.4, f.z1}, {1, top + 2.0, f.z1 + 0.8}, Mat::Gold);
        pyramid(b, f.x0, f.x1, f.z0, f.z1, top + 2.4, w * 1.3, Mat::Slate);
    }
}

// Each tier is a ring of walls closed by a low roof with a flat top, and the next, narrower tier
// stands on that flat. Here Floors only holds the measurements: the walls are placed directly,
// because floors() would add a slab.
void pagoda(Builder& b, int tiers, double base) {
    tintAll(b, {Mat::Lacquer, Mat::RoofTile, Mat::Wood});
    double half = base / 2, y = 0;
    for (int t = 0; t < tiers; ++t) {
        Floors f{-half, half, -half, half, y};
        f.count = 1;
        f.wallH = t == 0 ? 3.0 : 2.4;
        f.wall = t % 2 ? Mat::Wood : Mat::Lacquer;
        f.front = win(1, 1.6, 1.0);
        f.side = win(half > 3 ? 1 : 0, 1.2, 0.8);
        f.back = win(0);
        f.door = t == 0;
        f.slabEvery = 100;  // the roof tier closes each storey
        f.count = 1;
        // Walls only; the tier roof takes the place of the slab.
        b.wall("front wall", true, f.x0, f.x1, f.z0, f.z0 + T, y, y + f.wallH, f.wall, [&] {
            Openings o = f.front;
            o.door = t == 0;
            return o;
        }());
        b.wall("back wall", true, f.x0, f.x1, f.z1 - T, f.z1, y, y + f.wallH, f.wall, f.back);
        b.wall("side wall", false, f.z0 + T, f.z1 - T, f.x0, f.x0 + T, y, y + f.wallH, f.wall, f.side);
        b.wall("side wall", false, f.z0 + T, f.z1 - T, f.x1 - T, f.x1, y, y + f.wallH, f.wall, f.side);
        y += f.wallH;
        // The flat top of the roof gets the half-size of the next tier, so the walls above stand
        // right at its edge. With a base of 7.2 the halves go 3.6, 2.8, 2.0; 1.6 is the smallest
        // allowed.
        const double next = std::max(1.6, half - 0.8);
        // The eaves reach 1 m past the walls but stop at 5 m from the centre, which holds the
        // depth to the 10 m limit of check(). A base of 8.8 would otherwise reach 5.4.
        const double eave = std::min(5.0, half + 1.0);
        b.roof("tier roof", -eave, eave, -eave, eave, y, 1.2, {true, true, next, next}, Mat::RoofTile);
        y += 1.2;
        half = next;
    }
    // The finial rests on the flat top of the last tier roof, a thicker lower part carrying a
    // thinner one.
    column(b, 0, 0, 1.0, y, y + 3.2, Mat::Gold);
    column(b, 0, 0, 0.8, y + 3.2, y + 5.6, Mat::Gold);
}

// `spires`: tile spires on the corner towers and a taller keep, for a castle that must not pass
// for its plainer cousins.
void castle(Builder& b, double w, double d, double wallH, bool keep, bool spires = false) {
    tintAll(b, {Mat::Stone, Mat::Slate});
    if (spires) tintAll(b, {Mat::RoofTile});
    const double ts = 3.2;  // corner tower side
    const double x0 = -w / 2, x1 = w / 2, z0 = -d / 2, z1 = d / 2;
    // One opening with the door flag makes the gate, since index 0 is also the middle. Its height
    // of 0 is ignored, because wall() sets the height of a door itself.
    Openings gate = win(1, 2.4, 0);
    gate.door = true;
    // The four curtain walls span the gaps between the corner towers and lie along the outer faces
    // of the footprint.
    b.wall("curtain wall", true, x0 + ts, x1 - ts, z0, z0 + T, 0, wallH, Mat::Stone, gate);
    b.wall("curtain wall", true, x0 + ts, x1 - ts, z1 - T, z1, 0, wallH, Mat::Stone, win(0));
    b.wall("curtain wall", false, z0 + ts, z1 - ts, x0, x0 + T, 0, wallH, Mat::Stone, win(0));
    b.wall("curtain wall", false, z0 + ts, z1 - ts, x1 - T, x1, 0, wallH, Mat::Stone, win(0));
    b.merlons("merlon", true, x0 + ts, x1 - ts, z0, z0 + T, wallH, 0.9, Mat::Stone);
    b.merlons("merlon", true, x0 + ts, x1 - ts, z1 - T, z1, wallH, 0.9, Mat::Stone);
    // Drawn once, outside the loops, so all four towers have the same height.
    const double towerH = wallH + pick(2.4, 4.0);
    for (double cx : {x0 + ts / 2, x1 - ts / 2})
        for (double cz : {z0 + ts / 2, z1 - ts / 2}) {
            column(b, cx, cz, ts, 0, towerH, Mat::Stone);
            if (spires) {
                pyramid(b, cx - ts / 2, cx + ts / 2, cz - ts / 2, cz + ts / 2, towerH, 4.0, Mat::RoofTile);
                continue;
            }
            // The tower tops get battlements along the front and back edges. At 3.2 m long, each
            // row has two merlons with a 1.2 m gap.
            b.merlons("merlon", true, cx - ts / 2, cx + ts / 2, cz - ts / 2, cz - ts / 2 + T, towerH, 0.9,
                      Mat::Stone);
            b.merlons("merlon", true, cx - ts / 2, cx + ts / 2, cz + ts / 2 - T, cz + ts / 2, towerH, 0.9,
                      Mat::Stone);
        }
    if (keep) {
        // The half-sizes keep the keep clear of its surroundings, with at least 0.8 m to the
        // corner towers in x and to the curtain walls in z. It stands free in the court and so
        // rests on the ground by itself. In an 18 x 10 m castle it measures 6.4 x 4 m.
        const double kx = std::min(6.4, w - 2 * ts - 1.6) / 2, kz = std::min(4.0, d - 2 * T - 1.6) / 2;
        Floors f{-kx, kx, -kz, kz};
        f.count = spires ? 4 : 3;
        f.wallH = 3.0;
        f.wall = Mat::Stone;
        f.front = win(2, 0.9, 1.2);
        f.side = win(0);
        f.back = win(0);
        f.door = false;
        const double top = floors(b, f);
        pyramid(b, -kx, kx, -kz, kz, top, 3.2, Mat::Slate);
    }
}

// A river bridge: a low deck on a row of stone piers, lamp posts along its railings.
void viaduct(Builder& b, double span, double deckY, int piers) {
    tintAll(b, {Mat::Stone, Mat::Steel});
    const double half = span / 2, step = span / (piers + 1);
    // The end piers are pulled in by half their 1.6 m width so that they end flush with the deck.
    // A span of 17.6 with three inner piers puts the centres at -8, -4.4, 0, 4.4 and 8.
    std::vector<double> xs{-half + 0.8};
    for (int k = 1; k <= piers; ++k) xs.push_back(-half + step * k);
    xs.push_back(half - 0.8);
    for (double cx : xs) column(b, cx, 0, 1.6, 0, deckY - T, Mat::Stone);
    b.block("deck", {-half, deckY - T, -2.4}, {half, deckY, 2.4}, Mat::Stone);
    b.block("railing", {-half, deckY, -2.4}, {half, deckY + 0.9, -1.6}, Mat::Stone);
    b.block("railing", {-half, deckY, 1.6}, {half, deckY + 0.9, 2.4}, Mat::Stone);
    for (double cx : xs) {
        // The posts stand on the front railing: centred at z = -2 and 0.8 m thick, they cover
        // exactly its strip from -2.4 to -1.6. A lamp of the same plan size sits on each post.
        column(b, cx, -2.0, 0.8, deckY + 0.9, deckY + 4.1, Mat::Steel);
        b.block("lamp", {cx - 0.4, deckY + 4.1, -2.4}, {cx + 0.4, deckY + 4.9, -1.6}, Mat::Gold);
    }
}

void bridge(Builder& b, double span, double deckY, bool highWalk) {
    tintAll(b, {Mat::Stone, Mat::Steel, Mat::Slate});
    // For a span of 18 the tower centres lie at 3.4 m either side of the middle, and each tower
    // covers 1.8 to 5.0. The deck sections take these numbers as their ends, so the values must
    // change together.
    const double half = span / 2, tw = 3.2, td = 3.2, tx = half - 5.6;  // tower centres at ±tx
    const double towerH = deckY + 8.8;
    for (double cx : {-tx, tx}) {
        column(b, cx, 0, tw, 0, towerH, Mat::Stone);
        pyramid(b, cx - tw / 2, cx + tw / 2, -td / 2, td / 2, towerH, 2.8, Mat::Slate);
    }
    // Abutments at both ends, deck spans resting between abutment, towers and across the middle.
    for (double s : {-1.0, 1.0}) {
        b.block("abutment", {s > 0 ? half - 1.6 : -half, 0, -2.4}, {s > 0 ? half : -half + 1.6, deckY, 2.4},
                Mat::Stone);
    }
    // A deck section has its top level with the abutments and is held at its two ends by the side
    // faces it touches, as nothing stands under it.
    auto deck = [&](double a, double c) {
        b.block("deck", {a, deckY - T, -2.4}, {c, deckY, 2.4}, Mat::Concrete);
        b.block("railing", {a, deckY, -2.4}, {c, deckY + 0.9, -1.6}, Mat::Steel);
        b.block("railing", {a, deckY, 1.6}, {c, deckY + 0.9, 2.4}, Mat::Steel);
    };
    deck(-half + 1.6, -tx - tw / 2);
    // For a span of 18 the three sections run from -7.4 to -5, -1.8 to 1.8 and 5 to 7.4, filling
    // the gaps between abutments and towers without entering them.
    deck(-tx + tw / 2, tx - tw / 2);
    deck(tx + tw / 2, half - 1.6);
    if (highWalk)
        b.block("walkway", {-tx + tw / 2, towerH - 1.6, -1.2}, {tx - tw / 2, towerH - 0.8, 1.2}, Mat::Steel);
}

// Solid terraces shrink upwards by 1.6 m per side in x and 1.0 m in z, and a small shrine 3.2 m
// square stands on the last one. That terrace has to be large enough: 16 x 10 m with four steps
// ends at 6.4 x 4 m.
void ziggurat(Builder& b, double w, double d, int steps, double stepH) {
    tintAll(b, {Mat::Stone, Mat::Gold});
    double y = 0, hx = w / 2, hz = d / 2;
    for (int s = 0; s < steps; ++s) {
        b.block("terrace", {-hx, y, -hz}, {hx, y + stepH, hz}, Mat::Stone);
        y += stepH;
        hx -= 1.6;
        hz -= 1.0;
    }
    Floors f{-1.6, 1.6, -1.6, 1.6, y};
    f.count = 1;
    f.wall = Mat::Stone;
    f.front = win(1, 1.2, 1.4);
    f.side = win(0);
    f.back = win(0);
    f.door = false;
    const double top = floors(b, f);
    pyramid(b, -1.6, 1.6, -1.6, 1.6, top, 2.0, Mat::Gold);
}

void waterTower(Builder& b, double legH, double tank) {
    tintAll(b, {Mat::Steel, Mat::Wood, Mat::RoofTile});
    // Leg centres are set in by half the leg's 0.8 m thickness, so the outer faces of the legs
    // line up with the edge of the tank.
    const double c = tank / 2 - 0.4;
    for (double x : {-c, c})
        for (double z : {-c, c}) column(b, x, z, 0.8, 0, legH, Mat::Steel);
    // Braces between the legs at mid-height.
    const double by = std::round(legH / 2);
    // The braces run in x between the inner faces of the legs, one pair in front and one behind,
    // and have the same thickness in z as the legs.
    b.block("brace", {-c + 0.4, by, -c - 0.4}, {c - 0.4, by + 0.8, -c + 0.4}, Mat::Steel);
    b.block("brace", {-c + 0.4, by, c - 0.4}, {c - 0.4, by + 0.8, c + 0.4}, Mat::Steel);
    Floors f{-tank / 2, tank / 2, -tank / 2, tank / 2, legH};
    f.count = 1;
    f.wall = Mat::Wood;
    f.wallH = 3.2;
    f.front = win(0);
    f.side = win(0);
    f.back = win(0);
    f.door = false;
    b.block("tank floor", {-tank / 2, legH, -tank / 2}, {tank / 2, legH + T, tank / 2}, Mat::Steel);
    // The tank walls must start above the steel floor just placed, so the base moves up by the
    // floor's thickness before floors() is called.
    f.y0 = legH + T;
    const double top = floors(b, f);
    pyramid(b, -tank / 2, tank / 2, -tank / 2, tank / 2, top, 2.0, Mat::RoofTile);
}

void factory(Builder& b, double w, double d, double chimneyH, int chimneys) {
    tintAll(b, {Mat::Brick, Mat::Slate});
    // One stack stands at the right end of the hall; a second one at the left end, so that the
    // camera, looking along the depth, sees both.
    Floors f{chimneys == 1 ? -w / 2 : -w / 2 + 3.2, w / 2 - 3.2, -d / 2, d / 2};
    // The hall has already given up 3.2 m of width for each stack, so hall and stacks together
    // still measure w.
    f.count = 1;
    f.wallH = 4.0;
    f.wall = Mat::Brick;
    f.front = win(3, 1.4, 2.0);
    f.side = win(1, 1.4, 2.0);
    f.back = win(0);
    const double top = floors(b, f);
    gable(b, f.x0, f.x1, f.z0, f.z1, top, d * 0.3, Mat::Slate);
    // Square hollow stacks beside the hall: four walls per course.
    for (int c = 0; c < chimneys; ++c) {
        const double cx = c == 0 ? w / 2 - 1.6 : -w / 2 + 1.6, cz = 0;
        // The second stack is 4 m lower than the first: 28 and 24 m for the twin-stack factory.
        const double h = chimneyH - 4.0 * c;
        // Each course is up to 4 m high, the largest extent allowed for a piece. The 1e-6 keeps a
        // height that is a multiple of 4 from producing one more course of almost no height.
        for (double y = 0; y < h - 1e-6; y += 4.0) {
            const double y1 = std::min(h, y + 4.0);
            // Front and back walls cover the full 3.2 m and the two side walls fit between them,
            // leaving a flue 1.6 m square.
            b.box("chimney", {cx - 1.6, y, cz - 1.6}, {cx + 1.6, y1, cz - 0.8}, Mat::Brick);
            b.box("chimney", {cx - 1.6, y, cz + 0.8}, {cx + 1.6, y1, cz + 1.6}, Mat::Brick);
            b.box("chimney", {cx - 1.6, y, cz - 0.8}, {cx - 0.8, y1, cz + 0.8}, Mat::Brick);
            b.box("chimney", {cx + 0.8, y, cz - 0.8}, {cx + 1.6, y1, cz + 0.8}, Mat::Brick);
        }
    }
}

void warehouse(Builder& b, double w, double d, double wallH, double roofH = 2.4) {
    tintAll(b, {Mat::Brick, Mat::Steel});
    Floors f{-w / 2, w / 2, -d / 2, d / 2};
    f.count = 1;
    f.wallH = wallH;
    f.wall = Mat::Brick;
    // With the sill at 0.8, this height ends the opening 0.8 m below the top of the wall, which is
    // just the smallest lintel allowed. The middle opening on the ground becomes the door.
    f.front = win(3, 3.0, wallH - 1.6);
    f.front.sill = 0.8;
    f.side = win(1, 1.6, 1.2);
    f.back = win(0);
    const double top = floors(b, f);
    frontGable(b, f.x0, f.x1, f.z0, f.z1, top, roofH, Mat::Steel);
}

void church(Builder& b, double w, double d, double naveH, double towerW, double spireH) {
    tintAll(b, {Mat::Stone, Mat::Slate});
    // The nave gives up towerW on the left, where the tower stands against its side wall. The nave
    // has no door of its own; the tower keeps the default one.
    Floors f{-w / 2 + towerW, w / 2, -d / 2, d / 2};
    f.count = 1;
    f.wallH = naveH;
    f.wall = Mat::Stone;
    f.front = win(3, 1.2, naveH - 2.2);
    f.side = win(1, 1.2, naveH - 2.2);
    f.back = win(2, 1.2, naveH - 2.2);
    f.door = false;
    const double top = floors(b, f);
    gable(b, f.x0, f.x1, f.z0, f.z1, top, d * 0.5, Mat::Slate);
    Floors t{-w / 2, -w / 2 + towerW, -towerW / 2, towerW / 2};
    // The storey count follows the nave's height plus part of its roof. For the chapel, (4.4 +
    // 2.56) / 3.6 = 1.93 rounds to 2 storeys. The 3.6 counts a slab per storey, while the tower
    // has one per two, so the real top is 6.4 m.
    t.count = static_cast<int>(std::round((top + d * 0.4) / 3.6));
    t.wallH = 2.8;
    t.wall = Mat::Stone;
    t.front = win(1, 1.2, 1.2);
    t.side = win(0);
    t.back = win(0);
    t.slabEvery = 2;
    const double ttop = floors(b, t);
    pyramid(b, t.x0, t.x1, t.z0, t.z1, ttop, spireH, Mat::Slate);
}

void domedHall(Builder& b, double w, double d, int storeys, double domeR, bool minarets,
               bool pavilions = false) {
    tintAll(b, {Mat::Plaster, Mat::Copper, Mat::Gold});
    if (pavilions) tintAll(b, {Mat::Stone});
    // The hall is narrowed at both ends by the width of its side buildings, so the whole stays w
    // wide. If both flags are set this width is that of the minarets.
    const double mw = minarets ? 1.6 : pavilions ? 3.2 : 0;
    Floors f{-w / 2 + mw, w / 2 - mw, -d / 2, d / 2};
    f.count = storeys;
    f.wallH = 3.0;
    f.wall = Mat::Plaster;
    f.front = win(3, 1.2, 1.4);
    f.side = win(1);
    f.back = win(1);
    const double top = floors(b, f);
    // Drum under the dome.
    const double drum = domeR;
    // A solid square whose half-size is the dome's radius, so the lowest ring rests on it and
    // touches its edges in the middle of the sides.
    b.block("drum", {-drum, top, -drum}, {drum, top + 1.6, drum}, Mat::Plaster);
    b.dome("dome", 0, top + 1.6, 0, domeR, T, Mat::Copper);
    if (pavilions) {
        for (double x0 : {-w / 2, w / 2 - mw}) {
            Floors p{x0, x0 + mw, -d / 2, d / 2};
            // One storey more than the hall, so the pavilions rise above its roof slab.
            p.count = storeys + 1;
            p.wallH = 3.0;
            p.wall = Mat::Stone;
            p.front = win(1, 1.0, 1.6);
            p.side = win(1);
            p.back = win(0);
            p.door = false;
            const double ptop = floors(b, p);
            hip(b, p.x0, p.x1, p.z0, p.z1, ptop, 2.4, Mat::Copper);
        }
    }
    if (minarets) {
        for (double cx : {-w / 2 + mw / 2, w / 2 - mw / 2}) {
            // The minarets start at the ground beside the hall, centred in depth, and end 6 m
            // above its roof slab.
            column(b, cx, 0, mw, 0, top + 6, Mat::Plaster);
            pyramid(b, cx - mw / 2, cx + mw / 2, -mw / 2, mw / 2, top + 6, 2.0, Mat::Gold);
        }
    }
}

void townhouses(Builder& b, int count, double d, int lo, int hi, bool shops = false) {
    tintAll(b, {Mat::RoofTile, Mat::Slate});
    if (shops) tintAll(b, {Mat::Plaster});
    const double widths[] = {4.4, 4.8, 4.8, 4.0};
    double total = 0;
    // The widths are summed first so that the row can start at half the total to the left. Three
    // houses measure 14 m and begin at x = -7.
    for (int i = 0; i < count; ++i) total += widths[i % 4];
    double x = -total / 2;
    const Mat walls[] = {Mat::Brick, Mat::Plaster, Mat::Brick, Mat::Stone};
    for (int i = 0; i < count; ++i) {
        const double w = widths[i % 4];
        Floors f{x, x + w, -d / 2, d / 2};
        // The middle house takes hi without a draw. The count is replaced further down for a shop
        // row, yet the draws still happen and move the random stream on.
        f.count = i == count / 2 ? hi : pickInt(lo, hi);  // the middle house is the tallest of the row
        f.wallH = 2.8;
        // Shifts the cycle of wall materials by a random amount for each house, so neighbours may
        // match.
        f.wall = walls[(i + pickInt(0, 3)) % 4];
        f.front = win(2, 1.0, 1.4);
        f.side = win(0);
        f.back = win(0);
        if (shops) {
            // A shop front on the street: one wide pane under a fascia, flat roofs behind parapets,
            // the storeys stepping up and down along the row.
            f.wall = i % 2 ? Mat::Plaster : Mat::Brick;
            Floors ground = f;
            ground.count = 1;
            ground.front = win(1, w - 2.4, 1.8, true);
            const double y = floors(b, ground);
            // The storeys above the shop, replacing the drawn count: 2, 3 and 1 for the first
            // three houses. The stack starts on the ground storey's slab at y.
            f.count = 1 + (i + 1) % 3;
            f.y0 = y;
            f.door = false;
            const double top = floors(b, f);
            parapet(b, f.x0, f.x1, f.z0, f.z1, top, Mat::Plaster, 1.2);
        } else {
            const double top = floors(b, f);
            gable(b, f.x0, f.x1, f.z0, f.z1, top, pick(2.4, 3.2), i % 2 ? Mat::Slate : Mat::RoofTile);
        }
        // The next house starts on the same plane, so the side walls of neighbours touch along
        // their whole depth.
        x += w;
    }
}

void twinTowers(Builder& b, double w, int storeys, int bridgeAt) {
    tintAll(b, {Mat::Glass, Mat::Steel});
    const double gap = 4.0;
    double tops[2]{};
    for (int s = 0; s < 2; ++s) {
        // The towers lie mirrored about the middle, with inner faces at -2 and 2, which the sky
        // bridge spans.
        const double x0 = s == 0 ? -gap / 2 - w : gap / 2;
        Floors f{x0, x0 + w, -w / 2, w / 2};
        f.count = storeys;
        f.wallH = 3.2;
        f.wall = Mat::Steel;
        f.front = curtain(1, w - 2 * T);
        f.side = win(0);
        f.glassSides = true;
        f.back = win(0);
        f.slabEvery = 3;
        tops[s] = floors(b, f);
        column(b, x0 + w / 2, 0, 0.8, tops[s], tops[s] + 4.0, Mat::Steel);
    }
    // Sky bridge between the two towers, touching both side walls.
    const double y = bridgeAt * 3.2 + (bridgeAt / 3) * T;
    b.block("sky bridge", {-gap / 2, y, -1.2}, {gap / 2, y + 2.4, 1.2}, Mat::Steel);
}

void barn(Builder& b, double w, double d) {
    tintAll(b, {Mat::Wood, Mat::Lacquer, Mat::Slate});
    Floors f{-w / 2, w / 2, -d / 2, d / 2};
    f.count = 1;
    f.wallH = 3.6;
    f.wall = Mat::Lacquer;
    // The height of 0 is ignored for a door; in this 3.6 m wall it comes out 2.4 m high.
    Openings door = win(1, 3.0, 0);
    door.door = true;
    f.front = door;
    f.side = win(1, 1.0, 1.0);
    f.back = win(0);
    const double top = floors(b, f);
    // Gambrel: a steep lower roof with a flat top, then a shallow gable above it.
    const double inset = d / 2 - 1.6;
    // The lower roof rises 2.4 m to a flat of half-depth inset, 2.4 for a barn 8 m deep. The gable
    // above covers exactly that flat, so the two values of inset have to stay the same.
    b.roof("roof", f.x0, f.x1, f.z0, f.z1, top, 2.4, {false, true, 0, inset}, Mat::Slate);
    gable(b, f.x0, f.x1, -inset, inset, top + 2.4, 1.6, Mat::Slate);
}

void lighthouse(Builder& b, double w, int storeys) {
    tintAll(b, {Mat::Plaster, Mat::Lacquer, Mat::Glass});
    Floors f{-w / 2, w / 2, -w / 2, w / 2};
    f.count = storeys;
    f.wallH = 3.0;
    f.front = win(1, 1.0, 1.2);
    f.side = win(0);
    f.back = win(0);
    f.slabEvery = 2;
    double y = 0;
    for (int s = 0; s < storeys; ++s) {
        // Floors holds one wall material, so the stripes need a call per storey, each starting at
        // the top the last one returned. The first alone starts at 0 and gets the door.
        Floors g = f;
        g.count = 1;
        g.y0 = y;
        g.wall = s % 2 ? Mat::Lacquer : Mat::Plaster;
        g.slabEvery = (s % 2 == 1 || s == storeys - 1) ? 1 : 100;
        y = floors(b, g);
    }
    // The gallery juts out 0.8 m on all sides and carries the lantern, a solid glass block rather
    // than four panes.
    b.block("gallery", {-w / 2 - 0.8, y, -w / 2 - 0.8}, {w / 2 + 0.8, y + T, w / 2 + 0.8}, Mat::Lacquer);
    y += T;
    b.block("lantern", {-1.6, y, -1.6}, {1.6, y + 2.4, 1.6}, Mat::Glass);
    pyramid(b, -1.6, 1.6, -1.6, 1.6, y + 2.4, 2.0, Mat::Lacquer);
}

void apartment(Builder& b, double w, double d, int storeys, Mat wall, bool balconies) {
    tintAll(b, {wall, Mat::Concrete});
    Floors f{-w / 2, w / 2, -d / 2, d / 2};
    f.count = storeys;
    f.wallH = 2.8;
    f.wall = wall;
    f.front = win(w > 14 ? 4 : 3, pick(1.0, 1.3), 1.3, false);
    f.side = win(0);
    f.back = win(0);
    f.slabEvery = 2;
    const double top = floors(b, f);
    if (balconies) {
        // Balconies stand out of the front wall at every storey's slab.
        for (int s = 0; s + 1 < storeys; s += 2) {
            const double y = (s + 1) * (f.wallH + T) - T;
            // Front and back balconies come in pairs and widen the depth equally on both sides, so
            // the footprint stays centred. They add 2.4 m, which takes a building 7.6 m deep to
            // the limit of 10 m.
            b.block("balcony", {-3.2, y, f.z0 - 1.2}, {3.2, y + T, f.z0}, Mat::Concrete);
            b.block("balcony", {-3.2, y, f.z1}, {3.2, y + T, f.z1 + 1.2}, Mat::Concrete);
        }
    }
    parapet(b, f.x0, f.x1, f.z0, f.z1, top, wall);
    // Stands on the roof slab in the back right corner, with its outer sides 0.8 m in, against the
    // inner faces of the parapet.
    b.block("water tank", {f.x1 - 3.2, top, f.z1 - 3.2}, {f.x1 - 0.8, top + 2.0, f.z1 - 0.8}, Mat::Steel);
}

void school(Builder& b, double w, double d, int storeys) {
    tintAll(b, {Mat::Brick, Mat::RoofTile});
    Floors f{-w / 2, w / 2, -d / 2, d / 2};
    f.count = storeys;
    f.wallH = 3.2;
    f.wall = Mat::Brick;
    // Over 18 m the six windows leave piers of (18 - 9.6) / 7 = 1.2 m. With an even count the
    // ground-floor door takes the fourth opening, to the right of the middle.
    f.front = win(6, 1.6, 1.8);
    f.side = win(1, 1.2, 1.4);
    f.back = win(2);
    const double top = floors(b, f);
    gable(b, f.x0, f.x1, f.z0, f.z1, top, d * 0.35, Mat::RoofTile);
}

void townHall(Builder& b, double w, double d, int storeys) {
    tintAll(b, {Mat::Stone, Mat::Slate, Mat::Gold});
    const double tw = 4.0;
    for (double s : {-1.0, 1.0}) {
        // The wings begin at the sides of the 4 m wide tower, so their inner side walls touch it.
        const double x0 = s < 0 ? -w / 2 : tw / 2, x1 = s < 0 ? -tw / 2 : w / 2;
        Floors f{x0, x1, -d / 2, d / 2};
        f.count = storeys;
        f.wallH = 3.0;
        f.wall = Mat::Stone;
        f.front = win(2, 1.2, 1.5);
        f.side = win(0);
        f.back = win(1);
        f.door = false;
        const double top = floors(b, f);
        hip(b, x0, x1, -d / 2, d / 2, top, 2.4, Mat::Slate);
    }
    // The tower is square and starts at the front face, so for a greater depth the space behind it
    // between the wings stays open. It is two storeys taller than the wings and has the door that
    // they leave out.
    Floors t{-tw / 2, tw / 2, -d / 2, -d / 2 + tw};
    t.count = storeys + 2;
    t.wallH = 3.0;
    t.wall = Mat::Stone;
    t.front = win(1, 1.4, 1.6);
    t.side = win(0);
    t.back = win(0);
    t.slabEvery = 2;
    const double top = floors(b, t);
    pyramid(b, t.x0, t.x1, t.z0, t.z1, top, 4.0, Mat::Slate);
}

// One row of the catalogue. build adds the pieces, paint is applied after it, and strength goes
// into the finished template unchanged.
struct Design {
    const char* name;
    const char* style;
    float strength;
    std::function<void(Builder&)> build;
    // Colours of its own for a building that would otherwise pass for a sibling of the same
    // design on screen (scripts/building-sheet shows them side by side).
    std::vector<std::pair<Mat, V>> paint = {};
};

// One entry per building number; sizes follow the shots the catalogue gives each building.
// Strengths stay well below the 1500 N·s of a 50 kg ball at 30 m/s, so a direct hit always breaks.
std::vector<Design> designs() {
    // The position in this list is the building number, counted from 0, and it also enters the
    // random seed. Inserting or moving a row therefore changes the number and the drawn details of
    // the buildings after it; new ones belong at the end.
    return {
        {"Corner office",
         "office",
         880,
         [](Builder& b) { office(b, 12, 8, 4, Mat::Concrete, 3, true); },
         {{Mat::Concrete, V(0.64, 0.46, 0.36)}}},
        {"Garden shed", "house", 560,
         [](Builder& b) {
             house(b, 6, 4.8, 1, Mat::Wood, Mat::RoofTile, Roof::FrontGable, false, 3.6, 0.9);
         }},
        {"Brick house with chimney", "house", 720,
         [](Builder& b) { house(b, 10, 7, 2, Mat::Brick, Mat::RoofTile, Roof::FrontGable, true); }},
        {"Cottage", "house", 640,
         [](Builder& b) { house(b, 7, 5.6, 2, Mat::Plaster, Mat::RoofTile, Roof::FrontGable, false); }},
        {"Watchtower", "tower", 720, [](Builder& b) { tower(b, 6, 3, Mat::Wood, 0); }},
        {"Terrace of three", "townhouse", 720, [](Builder& b) { townhouses(b, 3, 6.4, 1, 2); }},
        {"Small pagoda", "pagoda", 640, [](Builder& b) { pagoda(b, 3, 7.2); }},
        {"Great castle", "castle", 1040, [](Builder& b) { castle(b, 18, 10, 6.4, true); }},
        {"Mill with chimney", "factory", 800, [](Builder& b) { factory(b, 16, 8, 32, 1); }},
        {"Water tower", "water tower", 800, [](Builder& b) { waterTower(b, 8, 6); }},
        {"Chapel",
         "church",
         800,
         [](Builder& b) { church(b, 12, 6.4, 3.6, 3.2, 3.2); },
         {{Mat::Stone, V(0.92, 0.9, 0.86)}, {Mat::Slate, V(0.58, 0.2, 0.14)}}},
        {"Apartment block", "apartment", 800, [](Builder& b) { apartment(b, 14, 8, 4, Mat::Brick, false); }},
        {"Harbour light",
         "lighthouse",
         720,
         [](Builder& b) { lighthouse(b, 4.8, 4); },
         {{Mat::Lacquer, V(0.14, 0.5, 0.3)}}},
        {"Barn", "barn", 560, [](Builder& b) { barn(b, 10, 8); }, {{Mat::Slate, V(0.8, 0.8, 0.78)}}},
        {"Shop row", "townhouse", 720, [](Builder& b) { townhouses(b, 3, 5.6, 1, 2, true); }},
        {"Office tower", "office", 880, [](Builder& b) { office(b, 10, 8, 6, Mat::Concrete, 3, true); }},
        {"Glass skyscraper", "skyscraper", 960, [](Builder& b) { skyscraper(b, 8, 5.6, 12, 0, true); }},
        {"Domed hall", "dome", 880, [](Builder& b) { domedHall(b, 14, 9, 2, 3.6, false); }},
        {"Warehouse", "warehouse", 800, [](Builder& b) { warehouse(b, 16, 9.6, 5.2); }},
        {"Tower bridge", "bridge", 880, [](Builder& b) { bridge(b, 18, 5.6, true); }},
        {"Tall apartments", "apartment", 800,
         [](Builder& b) { apartment(b, 12, 7.2, 6, Mat::Plaster, true); }},
        {"Five-tier pagoda", "pagoda", 720, [](Builder& b) { pagoda(b, 5, 8); }},
        {"Parish church", "church", 880, [](Builder& b) { church(b, 16, 8, 4.4, 4, 6.4); }},
        {"Castle keep",
         "castle",
         960,
         [](Builder& b) { castle(b, 14, 10, 5.6, true); },
         {{Mat::Stone, V(0.74, 0.52, 0.4)}}},
        {"Setback skyscraper", "skyscraper", 960, [](Builder& b) { skyscraper(b, 10, 5.6, 11, 6, false); }},
        {"Twin-stack factory", "factory", 880, [](Builder& b) { factory(b, 18, 9.6, 28, 2); }},
        {"Palace", "dome", 960, [](Builder& b) { domedHall(b, 18, 10, 2, 4.4, false, true); }},
        {"Clock tower", "tower", 880, [](Builder& b) { tower(b, 6.4, 8, Mat::Stone, 2); }},
        {"Row houses",
         "townhouse",
         720,
         [](Builder& b) { townhouses(b, 4, 7.2, 1, 2); },
         {{Mat::Brick, V(0.52, 0.66, 0.82)}, {Mat::Stone, V(0.9, 0.64, 0.62)}}},
        {"Step temple", "ziggurat", 880, [](Builder& b) { ziggurat(b, 16, 10, 4, 1.6); }},
        {"Glass office", "office", 880, [](Builder& b) { office(b, 14, 9, 6, Mat::Steel, 4, false); }},
        {"Skyscraper",
         "skyscraper",
         1040,
         [](Builder& b) { skyscraper(b, 10, 5.6, 14, 8, true); },
         {{Mat::Glass, V(0.32, 0.42, 0.56)}, {Mat::Steel, V(0.78, 0.78, 0.76)}}},
        {"Fortress", "castle", 1040, [](Builder& b) { castle(b, 18, 10, 8, true, true); }},
        {"Depot",
         "warehouse",
         800,
         [](Builder& b) { warehouse(b, 12, 8, 4.0, 3.2); },
         {{Mat::Brick, V(0.34, 0.5, 0.36)}, {Mat::Steel, V(0.78, 0.78, 0.74)}}},
        {"Mosque", "dome", 880, [](Builder& b) { domedHall(b, 16, 9, 2, 3.6, true); }},
        {"Large brick house", "house", 800,
         [](Builder& b) { house(b, 12, 8, 3, Mat::Brick, Mat::Slate, Roof::Hip, true); }},
        {"Hotel", "apartment", 880, [](Builder& b) { apartment(b, 16, 9, 5, Mat::Concrete, false); }},
        {"Villa", "house", 720,
         [](Builder& b) { house(b, 12, 8.8, 2, Mat::Plaster, Mat::RoofTile, Roof::Hip, false); }},
        {"Cathedral",
         "church",
         1040,
         [](Builder& b) { church(b, 18, 10, 6.0, 4.8, 8.0); },
         {{Mat::Stone, V(0.82, 0.7, 0.52)}, {Mat::Slate, V(0.36, 0.62, 0.52)}}},
        {"Railway water tower",
         "water tower",
         800,
         [](Builder& b) { waterTower(b, 12, 7.2); },
         {{Mat::Wood, V(0.22, 0.4, 0.3)}, {Mat::RoofTile, V(0.3, 0.33, 0.38)}}},
        {"Flats",
         "apartment",
         800,
         [](Builder& b) { apartment(b, 14, 7.6, 5, Mat::Brick, true); },
         {{Mat::Brick, V(0.86, 0.68, 0.36)}}},
        {"River bridge", "bridge", 880, [](Builder& b) { viaduct(b, 17.6, 6.4, 3); }},
        {"Tower block",
         "skyscraper",
         960,
         [](Builder& b) { skyscraper(b, 8.8, 5.6, 14, 0, false); },
         {{Mat::Glass, V(0.4, 0.66, 0.6)}, {Mat::Steel, V(0.7, 0.7, 0.68)}}},
        {"Temple pagoda",
         "pagoda",
         720,
         [](Builder& b) { pagoda(b, 4, 8.8); },
         {{Mat::Lacquer, V(0.92, 0.9, 0.86)}, {Mat::RoofTile, V(0.28, 0.3, 0.34)}}},
        {"Border fort", "castle", 960, [](Builder& b) { castle(b, 18, 9.6, 7.2, false); }},
        {"Farmhouse", "house", 720,
         [](Builder& b) { house(b, 14, 8, 2, Mat::Stone, Mat::Slate, Roof::Gable, true); }},
        {"School", "town hall", 880, [](Builder& b) { school(b, 18, 8, 2); }},
        {"Mid-rise office",
         "office",
         880,
         [](Builder& b) { office(b, 12, 9, 5, Mat::Plaster, 3, true); },
         {{Mat::Plaster, V(0.54, 0.76, 0.46)}}},
        {"Hut",
         "house",
         560,
         [](Builder& b) { house(b, 6.4, 5.2, 1, Mat::Wood, Mat::Slate, Roof::Hip, false, 3.6, 0.9); },
         {{Mat::Wood, V(0.72, 0.6, 0.44)}, {Mat::Slate, V(0.8, 0.68, 0.36)}}},
        {"Twin towers", "skyscraper", 960, [](Builder& b) { twinTowers(b, 5.6, 10, 6); }},
        {"Lighthouse", "lighthouse", 800, [](Builder& b) { lighthouse(b, 6, 8); }},
        {"Spire skyscraper",
         "skyscraper",
         960,
         [](Builder& b) { skyscraper(b, 7.2, 5.6, 14, 9, true); },
         {{Mat::Glass, V(0.72, 0.56, 0.3)}, {Mat::Steel, V(0.36, 0.3, 0.24)}}},
        {"Market hall",
         "warehouse",
         800,
         [](Builder& b) { warehouse(b, 18, 10, 5.6); },
         {{Mat::Brick, V(0.86, 0.8, 0.64)}, {Mat::Steel, V(0.36, 0.62, 0.52)}}},
        {"Town hall", "town hall", 880, [](Builder& b) { townHall(b, 18, 9, 2); }},
    };
}
}  // namespace

platform::BuildingTemplate BuildingGenerator::generate(int number, std::uint64_t seed) {
    static const std::vector<Design> table = designs();
    // at() throws std::out_of_range for a number past the table, and for a negative one too, which
    // the cast turns into a huge index.
    const Design& d = table.at(static_cast<std::size_t>(number));
    // Each building draws from its own stream, so changing one design leaves the others alone: a run
    // of its own, unless the caller is one.
    std::optional<platform::Application> run;
    if (!platform::Application::exists()) run.emplace();
    // The multiplier keeps the streams of different seeds apart: seed 1 with building 5 gives
    // 1000008, seed 2 with the same building 2000011. Seeding must come before build(), which
    // makes the draws, and Random is not put back afterwards.
    Random::seed(seed * 1000003ULL + static_cast<std::uint64_t>(number));
    Builder b(d.name, d.style);
    d.build(b);
    // Runs after the build so that these colours replace the ones tintAll() drew, while the draws
    // themselves still take place. It must come before finish(), which copies the materials into
    // the result.
    for (const auto& [m, colour] : d.paint) b.repaint(m, colour);
    return b.finish(seed, d.strength);
}

// Collects all the problems it finds instead of stopping at the first; an empty list means the
// template passed. It rebuilds the shapes from the stored numbers, so it judges what would be
// saved.
std::vector<std::string> BuildingGenerator::check(const platform::BuildingTemplate& t) {
    std::vector<std::string> problems;
    const int n = static_cast<int>(t.pieces.size());
    if (n < 20 || n > 250) problems.push_back("piece count " + std::to_string(n) + " outside 20 to 250");
    glm::dvec3 lo(1e9), hi(-1e9);
    std::vector<std::optional<platform::PieceShape>> shapes;
    for (int i = 0; i < n; ++i) {
        // An entry is added even when there is no shape, which keeps the indices equal to those of
        // t.pieces for the pair test below. Such a piece is reported and left out of the overall
        // bounds.
        shapes.push_back(platform::PieceShape::of(t.pieces[i]));
        if (!shapes.back()) {
            problems.push_back(t.pieces[i].name + ": no volume");
            continue;
        }
        // Extents are those of the axis-aligned bounds, so a turned dome segment is measured by
        // the box around it, not along its own sides.
        const glm::dvec3 a = shapes.back()->boundsMin(), c = shapes.back()->boundsMax(), e = c - a;
        lo = glm::min(lo, a);
        hi = glm::max(hi, c);
        for (int k = 0; k < 3; ++k)
            if (e[k] < Builder::minSide - 1e-3 || e[k] > Builder::maxSide + 1e-3)
                problems.push_back(t.pieces[i].name + ": extent " + std::to_string(e[k]) +
                                   " outside 0.8 to 4 m");
        if (a.y < -1e-4) problems.push_back(t.pieces[i].name + ": below the ground");
    }
    // If no piece has a shape, the starting bounds remain and the size is hugely negative, so the
    // lower limits report it as well.
    const glm::dvec3 size = hi - lo;
    if (size.x < 6 - 1e-3 || size.x > 18 + 1e-3)
        problems.push_back("width " + std::to_string(size.x) + " outside 6 to 18 m");
    if (size.z < 4 - 1e-3 || size.z > 10 + 1e-3)
        problems.push_back("depth " + std::to_string(size.z) + " outside 4 to 10 m");
    if (size.y < 8 - 1e-3 || size.y > 60 + 1e-3)
        problems.push_back("height " + std::to_string(size.y) + " outside 8 to 60 m");
    // The sum of the two bounds is twice the distance of the centre from the origin, so 0.05
    // allows the footprint to sit 2.5 cm off.
    if (std::abs(lo.x + hi.x) > 0.05 || std::abs(lo.z + hi.z) > 0.05)
        problems.push_back("footprint not centred on the origin");
    // Compares each pair once, about 31,000 for 250 pieces. Touching is what bonds are made of and
    // is accepted; an overlap is reported.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (shapes[i] && shapes[j] &&
                shapes[i]->contact(*shapes[j], 0.01).relation == platform::PieceShape::Relation::Overlapping)
                problems.push_back(t.pieces[i].name + " overlaps " + t.pieces[j].name);
    // Depends on the ground flags and bonds that finish() derived. A piece may be well shaped and
    // still fail here if its neighbours do not quite touch it.
    const auto reached = t.supported();
    for (int i = 0; i < n; ++i)
        if (!reached[i]) problems.push_back(t.pieces[i].name + ": no path of bonds to the ground");
    return problems;
}

}  // namespace buildgen
