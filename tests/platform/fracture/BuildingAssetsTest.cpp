// The committed building templates against the rules the game needs of them, and against a
// fresh run of the generator that made them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "BuildingGenerator.h"
#include "catalogue/HandleStages.h"
#include "platform/core/Application.h"
#include "platform/fracture/BuildingTemplate.h"
#include "platform/fracture/PieceShape.h"

using buildgen::BuildingGenerator;
using platform::BuildingTemplate;
using platform::PieceShape;

namespace {
std::filesystem::path assetFile(int n) {
    return std::filesystem::path(TOPPLE_SOURCE_DIR) / "assets" / "Buildings" / (std::to_string(n) + ".json");
}

// Reads in binary mode so that no line ending is translated: the text is compared with the
// generator's output byte for byte.
std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Loads the templates on the first call and keeps them for the tests that follow. The index in the
// list is the building's number, which is also its file name.
const std::vector<BuildingTemplate>& committed() {
    static const std::vector<BuildingTemplate> all = [] {
        std::vector<BuildingTemplate> v;
        for (int n = 0; n < BuildingGenerator::buildingCount; ++n)
            v.push_back(*BuildingTemplate::load(assetFile(n)));
        return v;
    }();
    return all;
}
}  // namespace

TEST(BuildingAssets, BondsAreOrderedUniqueAndExactlyTheTouchingPairs) {
    for (int n = 0; n < BuildingGenerator::buildingCount; ++n) {
        const BuildingTemplate& t = committed()[n];
        std::set<std::array<int, 2>> seen;
        for (const auto& b : t.bonds) {
            // With the smaller index first, a pair can be written in only one way, so the set
            // below also catches a bond repeated the other way round.
            EXPECT_LT(b[0], b[1]) << n;
            EXPECT_LT(b[1], static_cast<int>(t.pieces.size())) << n;
            EXPECT_TRUE(seen.insert(b).second) << n << ": bond repeated";
        }
        // Whole lists are compared, so a missing bond, an extra one or a different order from
        // touchingPairs fails.
        EXPECT_EQ(t.bonds, PieceShape::touchingPairs(t.pieces)) << "building " << n;
    }
}

TEST(BuildingAssets, EveryBuildingStandsAndKeepsItsLimits) {
    for (int n = 0; n < BuildingGenerator::buildingCount; ++n) {
        const BuildingTemplate& t = committed()[n];
        // Holds one flag per piece, in the order of the pieces: whether the piece is supported.
        const auto reached = t.supported();
        for (std::size_t i = 0; i < t.pieces.size(); ++i)
            EXPECT_TRUE(reached[i]) << "building " << n << ": " << t.pieces[i].name
                                    << " has no path to the ground";
        EXPECT_GE(t.pieces.size(), 20u) << n;
        EXPECT_LE(t.pieces.size(), 250u) << n;
        for (const std::string& problem : BuildingGenerator::check(t))
            ADD_FAILURE() << "building " << n << ": " << problem;
        for (const auto& p : t.pieces) {
            const auto shape = PieceShape::of(p);
            // Stops the test here, because the shape is dereferenced in the checks below.
            ASSERT_TRUE(shape.has_value());
            // The tolerance grows with the mass: for a mass of 1000 it is 0.01 + 0.01 = 0.02.
            EXPECT_NEAR(p.mass, shape->volume() * t.materials[p.material].density, 0.01 + 1e-5 * p.mass)
                << p.name;
            // The flag must agree both ways: a piece whose lowest point is under 0.001 has to be
            // marked as ground, and a higher one must not be.
            EXPECT_EQ(p.ground, shape->boundsMin().y < 1e-3) << p.name;
        }
    }
}

TEST(BuildingAssets, StagesStayWithinThePhysicsBudgetAndCanBeCompleted) {
    const platform::Application run;  // whose catalogue is read
    std::map<std::string, int> pieces;
    // Keyed by the number as text, because stages refer to their buildings by such names. A name
    // outside the catalogue makes at() throw and fails the test.
    for (int n = 0; n < BuildingGenerator::buildingCount; ++n)
        pieces[std::to_string(n)] = static_cast<int>(committed()[n].pieces.size());
    const auto& stages = topple::HandleStages::listStages();
    for (int i = 0; i < topple::HandleStages::stageCount; ++i) {
        const topple::StageModel& s = *stages[i];
        int placed = 0, counted = 0, k = 0;
        for (const auto* b : {s.batiment1, s.batiment2, s.batiment3, s.batiment4}) {
            if (!b) continue;
            placed += pieces.at(b->nameBatiment);
            // k counts the buildings present, not the slots: if batiment2 is null, batiment4 is
            // the third one and is counted.
            if (k++ < 3) counted += pieces.at(b->nameBatiment);  // the fourth building is not counted
        }
        EXPECT_LE(placed, 700) << "stage " << i;
        // The smallest completion share is 25 %; even then at least one piece must fall.
        EXPECT_GE(counted * 25 / 100, 1) << "stage " << i;
    }
}

TEST(BuildingAssets, GeneratorIsDeterministicAndReproducesTheCommittedFiles) {
    for (int n = 0; n < BuildingGenerator::buildingCount; ++n) {
        const std::string first = BuildingGenerator::generate(n, BuildingGenerator::defaultSeed).toText();
        const std::string second = BuildingGenerator::generate(n, BuildingGenerator::defaultSeed).toText();
        EXPECT_EQ(first, second) << "building " << n;
        // Comparing inside EXPECT_TRUE keeps the two whole files out of the failure output,
        // leaving just the message below.
        EXPECT_TRUE(first == fileText(assetFile(n)))
            << "assets/Buildings/" << n
            << ".json differs from the generator; run buildgen --out assets/Buildings";
    }
    // Another seed changes the buildings (colours and proportions), not just the seed field.
    const std::string other = BuildingGenerator::generate(2, 1).toText();
    const std::string base = BuildingGenerator::generate(2, BuildingGenerator::defaultSeed).toText();
    // Compares only from the materials onward, so a difference earlier in the text cannot satisfy
    // the check by itself.
    EXPECT_NE(other.substr(other.find("\"materials\"")), base.substr(base.find("\"materials\"")));
}

namespace {
// What the level camera, looking along the depth, sees of a building: the cells of a half-metre
// grid that its pieces cover across the width and up, and its mean colour over them.
struct FrontView {
    std::set<std::pair<int, int>> cells;
    std::array<double, 3> colour{0, 0, 0};
};
// Each piece stands for its bounding box, seen along z. Cells form a set, so overlapping pieces
// mark a cell once, but the colour weighs each piece by all its cells, including those hidden
// behind another piece.
FrontView frontView(const BuildingTemplate& t) {
    FrontView v;
    double covered = 0;
    for (const auto& p : t.pieces) {
        const auto shape = PieceShape::of(p);
        if (!shape) continue;
        const glm::dvec3 lo = shape->boundsMin(), hi = shape->boundsMax();
        int n = 0;
        // Doubling turns metres into half-metre cells, and a partly covered cell counts whole: a
        // piece from 0.2 to 1.1 takes cells 0, 1 and 2, from floor(0.4) up to but not including
        // ceil(2.2).
        for (int x = static_cast<int>(std::floor(lo.x * 2)); x < static_cast<int>(std::ceil(hi.x * 2)); ++x)
            for (int y = static_cast<int>(std::floor(lo.y * 2)); y < static_cast<int>(std::ceil(hi.y * 2));
                 ++y, ++n)
                v.cells.insert({x, y});
        for (int k = 0; k < 3; ++k) v.colour[k] += t.materials[p.material].color[k] * n;
        covered += n;
    }
    // Divides by the summed weights rather than cells.size(), since overlapping pieces added to
    // the colour more than once for the same cell.
    for (double& c : v.colour) c /= covered;
    return v;
}
}  // namespace

TEST(BuildingAssets, NoTwoBuildingsLookAlikeFromTheCamera) {
    std::vector<FrontView> views;
    for (const auto& t : committed()) views.push_back(frontView(t));
    for (int a = 0; a < BuildingGenerator::buildingCount; ++a)
        for (int b = a + 1; b < BuildingGenerator::buildingCount; ++b) {
            std::size_t both = 0;
            for (const auto& c : views[a].cells) both += views[b].cells.count(c);
            // Shared cells over the cells of either front: with 90 shared out of 100 and 95, that
            // is 90 / 105, about 0.86. Identical outlines give 1.
            const double overlap =
                double(both) / double(views[a].cells.size() + views[b].cells.size() - both);
            double colour = 0;
            for (int k = 0; k < 3; ++k) colour += std::abs(views[a].colour[k] - views[b].colour[k]);
            // Two buildings fail only when alike in both respects; the same outline passes if the
            // colour differences over the three channels add up to 0.3 or more.
            EXPECT_FALSE(overlap > 0.95 && colour < 0.3)
                << "buildings " << a << " and " << b << " share their outline (" << overlap
                << ") and their colours (" << colour << ")";
        }
    // Pairs a playtest took for one another (one design at two sizes, or two of a kind): the
    // material that covers most of each front differs in colour.
    auto mainColour = [](const BuildingTemplate& t) {
        std::vector<double> area(t.materials.size(), 0);
        for (const auto& p : t.pieces) {
            const auto shape = PieceShape::of(p);
            if (!shape) continue;
            // Width times height of the bounding box is the area facing the camera; depth plays no
            // part, and pieces hidden behind others count too.
            const glm::dvec3 e = shape->boundsMax() - shape->boundsMin();
            area[static_cast<std::size_t>(p.material)] += e.x * e.y;
        }
        // max_element gives the first of equal areas, so a tie goes to the material listed
        // earlier.
        return t
            .materials[static_cast<std::size_t>(std::max_element(area.begin(), area.end()) - area.begin())]
            .color;
    };
    const std::pair<int, int> lookAlikes[] = {{0, 15},  {1, 48},  {6, 43},  {7, 23},  {9, 39},  {10, 22},
                                              {11, 40}, {12, 50}, {15, 47}, {16, 31}, {16, 42}, {18, 33},
                                              {18, 52}, {21, 43}, {31, 51}, {33, 52}};
    for (const auto& [a, b] : lookAlikes) {
        const auto ca = mainColour(committed()[a]), cb = mainColour(committed()[b]);
        double colour = 0;
        for (int k = 0; k < 3; ++k) colour += std::abs(ca[k] - cb[k]);
        // The differences of the three channels are summed: 0.2, 0.1 and 0.1 make 0.4 and pass,
        // while 0.1 in each makes 0.3 and fails.
        EXPECT_GE(colour, 0.35) << "buildings " << a << " and " << b << " are of one colour (" << colour
                                << ")";
    }
    // The twin-stack factory's stacks stand apart across the width, not one behind the other.
    std::set<int> stacks;
    // Rounding x / 4 gathers chimney pieces at nearly the same x under one number: pieces at -5
    // and 5 give -1 and 1, two stacks, while stacks differing only in depth give one.
    for (const auto& p : committed()[25].pieces)
        if (p.name.rfind("chimney", 0) == 0) stacks.insert(static_cast<int>(std::round(p.position[0] / 4.0)));
    EXPECT_GE(stacks.size(), 2u);
}
