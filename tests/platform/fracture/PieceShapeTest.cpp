// Piece solids: volumes, and the face contact that decides which pieces are bonded.
#include <gtest/gtest.h>

#include "platform/fracture/PieceShape.h"

using platform::BuildingPiece;
using platform::PieceShape;
using platform::PieceShapeKind;
using Relation = PieceShape::Relation;

namespace {
BuildingPiece box(std::array<float, 3> centre, std::array<float, 3> size) {
    BuildingPiece p;
    p.shape = PieceShapeKind::Box;
    p.position = centre;
    p.size = size;
    return p;
}

// Triangular prism along x: base 2 wide (z) at local y = -0.5, ridge at y = +0.5.
BuildingPiece wedge(std::array<float, 3> centre, float length) {
    BuildingPiece p;
    p.shape = PieceShapeKind::Convex;
    p.position = centre;
    const float h = length / 2;
    p.points = {{-h, -0.5f, -1}, {h, -0.5f, -1}, {-h, -0.5f, 1}, {h, -0.5f, 1}, {-h, 0.5f, 0}, {h, 0.5f, 0}};
    return p;
}

PieceShape::Contact contact(const BuildingPiece& a, const BuildingPiece& b, double tol = 0.01) {
    return PieceShape::of(a)->contact(*PieceShape::of(b), tol);
}
}  // namespace

TEST(PieceShape, VolumesOfBoxesAndHulls) {
    EXPECT_NEAR(PieceShape::of(box({0, 0, 0}, {2, 3, 0.8f}))->volume(), 4.8, 1e-5);
    EXPECT_NEAR(PieceShape::of(wedge({5, 1, 0}, 3))->volume(), 3.0, 1e-5);  // triangle 2 x 1 / 2, times 3
    BuildingPiece turned = box({0, 0, 0}, {2, 1, 1});
    turned.rotation = {0, 0.38268343f, 0, 0.92387953f};  // 45 degrees about y
    EXPECT_NEAR(PieceShape::of(turned)->volume(), 2.0, 1e-4);
    BuildingPiece flat;
    flat.shape = PieceShapeKind::Convex;
    flat.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    EXPECT_FALSE(PieceShape::of(flat).has_value());
}

TEST(PieceShape, ContactTellsFacesFromEdgesGapsAndOverlaps) {
    const BuildingPiece a = box({0, 0, 0}, {2, 2, 2});
    // Side by side, fully shared face.
    auto c = contact(a, box({2, 0, 0}, {2, 2, 2}));
    EXPECT_EQ(c.relation, Relation::Touching);
    EXPECT_NEAR(c.area, 4.0, 1e-6);
    // Offset half a metre: the shared face shrinks.
    c = contact(a, box({2, 0.5f, 0.5f}, {2, 2, 2}));
    EXPECT_NEAR(c.area, 1.5 * 1.5, 1e-6);
    // Diagonal neighbour: touching along an edge only, no face.
    c = contact(a, box({2, 2, 0}, {2, 2, 2}));
    EXPECT_EQ(c.relation, Relation::Touching);
    EXPECT_NEAR(c.area, 0.0, 1e-6);
    // A gap within the tolerance still touches; a wider one does not.
    EXPECT_NEAR(contact(a, box({2.005f, 0, 0}, {2, 2, 2})).area, 4.0, 1e-6);
    EXPECT_EQ(contact(a, box({2.05f, 0, 0}, {2, 2, 2})).relation, Relation::Apart);
    EXPECT_EQ(contact(a, box({1.5f, 0, 0}, {2, 2, 2})).relation, Relation::Overlapping);
}

TEST(PieceShape, WedgeOnBoxSharesItsBaseAndWedgesShareTheirEnds) {
    const BuildingPiece base = box({0, 0, 0}, {4, 1, 2});
    auto c = contact(base, wedge({0, 1, 0}, 4));
    EXPECT_EQ(c.relation, Relation::Touching);
    EXPECT_NEAR(c.area, 8.0, 1e-5);
    c = contact(wedge({0, 1, 0}, 4), wedge({4, 1, 0}, 4));  // end triangles meet
    EXPECT_NEAR(c.area, 1.0, 1e-5);
    // Two wedges side by side along z meet only at their eaves: no face.
    EXPECT_NEAR(contact(wedge({0, 1, 0}, 4), wedge({0, 1, 2}, 4)).area, 0.0, 1e-6);
}

TEST(PieceShape, TouchingPairsSkipsEdgeContactsAndSmallSlivers) {
    const std::vector<BuildingPiece> pieces = {
        box({0, 0.5f, 0}, {1, 1, 1}),       // 0
        box({1, 0.5f, 0}, {1, 1, 1}),       // 1: beside 0
        box({2, 1.5f, 0}, {1, 1, 1}),       // 2: diagonal to 1 only
        box({0.5f, 1.5f, 0}, {2, 1, 1}),    // 3: on 0 and 1, beside 2
        box({-1, 0.5f, 0.98f}, {1, 1, 1}),  // 4: beside 0, sharing only a 2 cm strip of face
    };
    const auto pairs = PieceShape::touchingPairs(pieces);
    const std::vector<std::array<int, 2>> expected = {{0, 1}, {0, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(pairs, expected);
}
