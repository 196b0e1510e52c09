// Hulls are found by brute force over point triples: pieces have at most a few dozen points,
// and this keeps the code free of the degenerate-case handling of incremental hull builders.
#include "platform/fracture/PieceShape.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

namespace platform {
namespace {
// Points within this distance of a plane count as on it; template numbers carry 4 decimals.
constexpr double planeEps = 5e-4;

glm::dvec3 toVec(const std::array<float, 3>& a) {
    return {a[0], a[1], a[2]};
}

struct Basis {
    glm::dvec3 u, v;
};
// Two unit vectors that with a unit n form a right-handed frame, u x v = n. The helper axis
// switches to y when n is close to x, where the cross product would shrink towards zero: n = (1,
// 0, 0) gives u = (0, 0, 1) and v = (0, -1, 0).
Basis basisFor(const glm::dvec3& n) {
    const glm::dvec3 helper = std::abs(n.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
    const glm::dvec3 u = glm::normalize(glm::cross(n, helper));
    return {u, glm::cross(n, u)};
}

using Poly = std::vector<glm::dvec2>;

// Positive when b lies to the left of the line from o to a, zero when the three are in line.
double cross2(const glm::dvec2& o, const glm::dvec2& a, const glm::dvec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Counter-clockwise hull of 2D points (monotone chain).
Poly hull2(Poly pts) {
    // The chain needs the points from left to right, with ties ordered by y.
    std::sort(pts.begin(), pts.end(),
              [](auto& a, auto& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Too few points come back as they are, and points in one line shrink to their two ends, so
    // callers must check for at least 3.
    if (pts.size() < 3) return pts;
    Poly h(2 * pts.size());
    std::size_t k = 0;
    // Lower side, left to right: a point that makes no left turn is taken off again, which also
    // removes points in the middle of an edge.
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross2(h[k - 2], h[k - 1], pts[i]) <= 1e-12) --k;
        h[k++] = pts[i];
    }
    // Upper side, right to left. The limit t keeps this pass from removing points of the finished
    // lower side.
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross2(h[k - 2], h[k - 1], pts[i - 1]) <= 1e-12) --k;
        h[k++] = pts[i - 1];
    }
    // The walk ends on the point it began with, so the repeat is dropped.
    h.resize(k - 1);
    return h;
}

// Shoelace sum: a unit square adds up to 2 and gives 1. An empty polygon gives 0.
double area2(const Poly& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& q = p[i];
        const auto& r = p[(i + 1) % p.size()];
        a += q.x * r.y - r.x * q.y;
    }
    return std::abs(a) * 0.5;
}

// Intersection of two counter-clockwise convex polygons (Sutherland-Hodgman).
Poly clip(Poly subject, const Poly& clipper) {
    // Each clipper edge cuts away what lies to its right, so the clipper must run
    // counter-clockwise. Nothing left means no overlap.
    for (std::size_t i = 0; i < clipper.size() && !subject.empty(); ++i) {
        const glm::dvec2 a = clipper[i], b = clipper[(i + 1) % clipper.size()];
        Poly out;
        for (std::size_t j = 0; j < subject.size(); ++j) {
            const glm::dvec2 p = subject[j], q = subject[(j + 1) % subject.size()];
            const double sp = cross2(a, b, p), sq = cross2(a, b, q);
            if (sp >= 0) out.push_back(p);
            // The edge crosses the line where the signed distances balance: sp = 2 and sq = -1 put
            // the cut two thirds of the way from p to q. The signs differ here, so the divisor is
            // not zero.
            if ((sp >= 0) != (sq >= 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
        }
        subject = std::move(out);
    }
    return subject;
}

// The interval the points cover along n; there must be at least one point.
void project(const std::vector<glm::dvec3>& pts, const glm::dvec3& n, double& lo, double& hi) {
    lo = hi = glm::dot(n, pts.front());
    for (const auto& p : pts) {
        const double d = glm::dot(n, p);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}
}  // namespace

std::optional<PieceShape> PieceShape::of(const BuildingPiece& piece) {
    std::vector<glm::dvec3> local;
    if (piece.shape == PieceShapeKind::Box) {
        const glm::dvec3 h = toVec(piece.size) * 0.5;
        // The three bits of i choose the sign on x, y and z: i = 5 is (+x, -y, +z).
        for (int i = 0; i < 8; ++i)
            local.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    } else {
        for (const auto& p : piece.points) local.push_back(toVec(p));
    }
    const auto& r = piece.rotation;
    // The piece stores its rotation as x, y, z, w, while the glm constructor takes w first.
    // Normalising keeps rounded numbers from scaling the piece.
    const glm::dquat q = glm::normalize(glm::dquat(r[3], r[0], r[1], r[2]));
    const glm::dvec3 origin = toVec(piece.position);
    for (auto& p : local) p = origin + q * p;
    return ofPoints(local);
}

// Builds the solid or gives nothing: a non-finite coordinate, fewer than four distinct points,
// fewer than four faces or next to no volume all end in nullopt.
std::optional<PieceShape> PieceShape::ofPoints(const std::vector<glm::dvec3>& input) {
    PieceShape s;
    for (const auto& p : input) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
        const bool seen = std::any_of(s.vertices_.begin(), s.vertices_.end(),
                                      [&](const glm::dvec3& v) { return glm::length(v - p) < 1e-6; });
        if (!seen) s.vertices_.push_back(p);
    }
    const auto& pts = s.vertices_;
    if (pts.size() < 4) return std::nullopt;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            for (std::size_t k = j + 1; k < n; ++k) {
                glm::dvec3 normal = glm::cross(pts[j] - pts[i], pts[k] - pts[i]);
                const double len = glm::length(normal);
                // Three points in line span no plane.
                if (len < 1e-9) continue;
                normal /= len;
                // The plane through three points is a face when no point lies beyond it on one of
                // its sides.
                bool above = false, below = false;
                const double d = glm::dot(normal, pts[i]);
                for (const auto& p : pts) {
                    const double e = glm::dot(normal, p) - d;
                    if (e > planeEps) above = true;
                    if (e < -planeEps) below = true;
                }
                if (above && below) continue;
                // Points on the normal's side mean it faces inwards. The offset is taken after the
                // turn, since its sign turns too.
                if (above) normal = -normal;
                const double offset = glm::dot(normal, pts[i]);
                // A face with more than three corners is found once per triple, four times for a
                // cube's side, and must be kept once or its volume share would be added again.
                const bool known = std::any_of(s.faces_.begin(), s.faces_.end(), [&](const Face& f) {
                    return glm::dot(f.normal, normal) > 1 - 1e-6 && std::abs(f.offset - offset) < 1e-3;
                });
                if (!known) s.faces_.push_back({normal, offset, {}});
            }
    // A closed solid has at least four faces; points in one plane yield only that plane and its
    // reverse.
    if (s.faces_.size() < 4) return std::nullopt;

    // The mean of the vertices lies inside the convex solid, so each face is at a positive
    // distance from it and the volumes below add up.
    glm::dvec3 centre(0);
    for (const auto& p : pts) centre += p;
    centre /= static_cast<double>(n);
    s.min_ = s.max_ = pts.front();
    for (const auto& p : pts) {
        s.min_ = glm::min(s.min_, p);
        s.max_ = glm::max(s.max_, p);
    }
    for (auto& f : s.faces_) {
        const Basis b = basisFor(f.normal);
        Poly flat;
        for (const auto& p : pts)
            if (std::abs(glm::dot(f.normal, p) - f.offset) <= planeEps)
                flat.push_back({glm::dot(b.u, p), glm::dot(b.v, p)});
        const Poly ring = hull2(flat);
        for (const auto& q : ring) f.polygon.push_back(b.u * q.x + b.v * q.y + f.normal * f.offset);
        // One pyramid per face with its tip at the centre. A unit cube has six of 1 * 0.5 / 3,
        // which make 1.
        s.volume_ += area2(ring) * (f.offset - glm::dot(f.normal, centre)) / 3.0;
    }
    if (s.volume_ < 1e-6) return std::nullopt;
    return s;
}

// Separating axis test: the largest gap over all candidate axes tells apart, touching and
// overlapping from each other. Only touching shapes get an area, measured across the face axis
// with the largest gap.
PieceShape::Contact PieceShape::contact(const PieceShape& other, double tolerance) const {
    // Bounding boxes further apart than the tolerance settle it before the costly axes.
    for (int a = 0; a < 3; ++a)
        if (other.min_[a] - max_[a] > tolerance || min_[a] - other.max_[a] > tolerance) return {};

    double maxSep = -1e30;
    double bestFaceSep = -1e30;
    glm::dvec3 bestFace(0);
    auto consider = [&](const glm::dvec3& axis, bool isFace) {
        double aLo, aHi, bLo, bHi;
        project(vertices_, axis, aLo, aHi);
        project(other.vertices_, axis, bLo, bHi);
        const double sepForward = bLo - aHi;  // B lies beyond A along axis
        // A face normal points from this shape towards the other, so only that direction counts.
        // The cross product of two edges has no such sense, so both orders are tried.
        const double sep = isFace ? sepForward : std::max(sepForward, aLo - bHi);
        maxSep = std::max(maxSep, sep);
        if (isFace && sep > bestFaceSep) {
            bestFaceSep = sep;
            bestFace = axis;
        }
    };
    for (const auto& f : faces_) consider(f.normal, true);
    // Turned round, so that the other shape's faces also give axes leading from this shape to it.
    for (const auto& f : other.faces_) consider(-f.normal, true);

    auto edges = [](const PieceShape& s) {
        std::vector<glm::dvec3> dirs;
        for (const auto& f : s.faces_)
            for (std::size_t i = 0; i < f.polygon.size(); ++i) {
                glm::dvec3 d = f.polygon[(i + 1) % f.polygon.size()] - f.polygon[i];
                if (glm::length(d) < 1e-9) continue;
                d = glm::normalize(d);
                // Parallel edges give the same axes, so one direction stands for them: a box comes
                // down from 24 face edges to 3.
                const bool known = std::any_of(dirs.begin(), dirs.end(), [&](const glm::dvec3& e) {
                    return std::abs(glm::dot(e, d)) > 1 - 1e-9;
                });
                if (!known) dirs.push_back(d);
            }
        return dirs;
    };
    for (const auto& ea : edges(*this))
        for (const auto& eb : edges(other)) {
            const glm::dvec3 axis = glm::cross(ea, eb);
            const double len = glm::length(axis);
            // Parallel edges have no cross product to use as an axis.
            if (len < 1e-6) continue;
            consider(axis / len, false);
        }

    // With a tolerance of 0.01, a gap of 0.005 is touching, a gap of 0.02 is apart and a depth of
    // 0.02 is overlapping.
    if (maxSep > tolerance) return {};
    if (maxSep < -tolerance) return {Relation::Overlapping, 0};
    Contact result{Relation::Touching, 0};
    // Here only an edge axis keeps the shapes apart: they meet edge to edge, with no face to
    // share.
    if (bestFaceSep < -tolerance) return result;

    double aLo, aHi, bLo, bHi;
    project(vertices_, bestFace, aLo, aHi);
    project(other.vertices_, bestFace, bLo, bHi);
    const Basis b = basisFor(bestFace);
    Poly pa, pb;
    // Takes this shape's vertices furthest along the axis and the other's nearest ones, both
    // flattened in the same basis so that the outlines can be compared.
    for (const auto& p : vertices_)
        if (glm::dot(bestFace, p) >= aHi - tolerance) pa.push_back({glm::dot(b.u, p), glm::dot(b.v, p)});
    for (const auto& p : other.vertices_)
        if (glm::dot(bestFace, p) <= bLo + tolerance) pb.push_back({glm::dot(b.u, p), glm::dot(b.v, p)});
    pa = hull2(pa);
    pb = hull2(pb);
    // An outline of one or two points is a corner or an edge: touching, but with no area.
    if (pa.size() < 3 || pb.size() < 3) return result;
    result.area = area2(clip(pa, pb));
    return result;
}

// Each pair comes once, lower index first. Overlapping pieces are not paired, nor are those whose
// shared area is below minArea.
std::vector<std::array<int, 2>> PieceShape::touchingPairs(const std::vector<BuildingPiece>& pieces,
                                                          double tolerance, double minArea) {
    std::vector<std::optional<PieceShape>> shapes;
    shapes.reserve(pieces.size());
    // A piece without a valid shape keeps its empty slot, so that positions here remain indices
    // into the piece list.
    for (const auto& p : pieces) shapes.push_back(of(p));
    std::vector<std::array<int, 2>> pairs;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            if (!shapes[i] || !shapes[j]) continue;
            const Contact c = shapes[i]->contact(*shapes[j], tolerance);
            if (c.relation == Relation::Touching && c.area >= minArea)
                pairs.push_back({static_cast<int>(i), static_cast<int>(j)});
        }
    return pairs;
}

}  // namespace platform
