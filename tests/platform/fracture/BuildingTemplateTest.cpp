// The template loader: committed files load, damaged ones are refused with one line naming the
// file and the field, and writing then reading gives the same template back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/core/Log.h"
#include "platform/fracture/BuildingTemplate.h"

using nlohmann::json;
using platform::BuildingTemplate;
using platform::Log;
using platform::LogLevel;

namespace {
// Builds the path from the TOPPLE_SOURCE_DIR macro, so the tests find the assets whatever
// directory they are run from. assetFile(17) gives assets/Buildings/17.json under that root.
std::filesystem::path assetFile(int n) {
    return std::filesystem::path(TOPPLE_SOURCE_DIR) / "assets" / "Buildings" / (std::to_string(n) + ".json");
}

// Filters the log down to its error entries, so lines of other levels don't upset the counts
// below. The log keeps what earlier calls wrote, which is why callers that count errors run
// Log::clear() just before the call under test.
std::vector<std::string> errorLines() {
    std::vector<std::string> out;
    for (const auto& l : Log::lines())
        if (l.level == LogLevel::Error) out.push_back(l.text);
    return out;
}

// A small valid template: two boxes on the ground and a wedge on top of them.
json smallTemplate() {
    // Parsed afresh on each call, so a caller may damage its copy freely. The pieces stack without
    // gaps: a and b reach y = 2, c spans 2 to 3, and the roof's base sits at 3.5 - 0.5 = 3. The
    // tests below rely on these positions in the arrays: one material, pieces 0 to 2 as boxes,
    // piece 3 as the convex one, and bond 0 joining pieces 0 and 1.
    return json::parse(R"({
      "format": "topple-building", "version": 1, "name": "Test", "style": "house", "seed": 7, "strength": 900,
      "placement": {"position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
      "materials": [{"name": "brick", "color": [0.6, 0.3, 0.2], "density": 190}],
      "pieces": [
        {"name": "a", "shape": "box", "size": [2, 2, 1], "position": [-1, 1, 0], "rotation": [0, 0, 0, 1], "material": 0, "mass": 760, "ground": true},
        {"name": "b", "shape": "box", "size": [2, 2, 1], "position": [1, 1, 0], "rotation": [0, 0, 0, 1], "material": 0, "mass": 760, "ground": true},
        {"name": "c", "shape": "box", "size": [4, 1, 1], "position": [0, 2.5, 0], "rotation": [0, 0, 0, 1], "material": 0, "mass": 760, "ground": false},
        {"name": "roof", "shape": "convex", "points": [[-2, -0.5, -0.5], [2, -0.5, -0.5], [-2, -0.5, 0.5], [2, -0.5, 0.5], [0, 0.5, 0]],
         "position": [0, 3.5, 0], "rotation": [0, 0, 0, 1], "material": 0, "mass": 400, "ground": false}
      ],
      "bonds": [[0, 1], [0, 2], [1, 2], [2, 3]]
    })");
}
}  // namespace

TEST(BuildingTemplate, EveryCommittedTemplateLoadsWithoutErrors) {
    // Covers 0.json to 53.json. A template added with a higher number is not tested until this
    // bound is raised.
    for (int n = 0; n < 54; ++n) {
        // Cleared for each file, so an error is blamed on the file that caused it.
        Log::clear();
        const auto t = BuildingTemplate::load(assetFile(n));
        // An assertion rather than an expectation, because t is dereferenced below. A failure here
        // ends the test at that file.
        ASSERT_TRUE(t.has_value()) << "Buildings/" << n << ".json";
        // The streamed message is evaluated only when the check fails, and then there is at least
        // one line, so front() is not called on an empty vector.
        EXPECT_TRUE(errorLines().empty()) << errorLines().front();
        EXPECT_FALSE(t->pieces.empty());
    }
}

TEST(BuildingTemplate, SmallTemplateParsesEveryField) {
    Log::clear();
    const auto t = BuildingTemplate::parse(smallTemplate(), "Buildings/x.json");
    // Here the check can fail with nothing logged, so the message tests for an empty list before
    // calling front().
    ASSERT_TRUE(t.has_value()) << (errorLines().empty() ? "" : errorLines().front());
    EXPECT_EQ(t->name, "Test");
    EXPECT_EQ(t->seed, 7u);
    EXPECT_FLOAT_EQ(t->strength, 900);
    ASSERT_EQ(t->pieces.size(), 4u);
    EXPECT_EQ(t->pieces[3].shape, platform::PieceShapeKind::Convex);
    EXPECT_EQ(t->pieces[3].points.size(), 5u);
    EXPECT_TRUE(t->pieces[0].ground);
    EXPECT_FALSE(t->pieces[2].ground);
    EXPECT_EQ(t->bonds.size(), 4u);
}

// Each case spoils one thing in a fresh small template and compares the whole error line.
// Demanding exactly one line also means that a single fault must not set off follow-up errors.
TEST(BuildingTemplate, DamagedTemplatesAreRefusedWithOneLineNamingFileAndField) {
    // JSON text has no way to write NaN or infinity, so these cases put the values straight into
    // the parsed document.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        // Used only in failure messages, to tell which row of the table went wrong.
        const char* what;
        // A std::function rather than a plain function pointer, because some of the lambdas
        // capture nan or inf.
        std::function<void(json&)> damage;
        const char* expected;  // the text after "Buildings/17.json: "
    };
    const std::vector<Case> cases = {
        {"root is not an object", [](json& j) { j = json::array(); }, "(root): expected an object"},
        {"wrong format", [](json& j) { j["format"] = "topple-level"; },
         "format: expected \"topple-building\""},
        {"future version", [](json& j) { j["version"] = 2; }, "version: expected 1"},
        {"missing name", [](json& j) { j.erase("name"); }, "name: missing"},
        {"name is a number", [](json& j) { j["name"] = 3; }, "name: expected a string"},
        {"negative seed", [](json& j) { j["seed"] = -1; }, "seed: expected a non-negative integer"},
        {"strength zero", [](json& j) { j["strength"] = 0; }, "strength: expected a positive number"},
        {"strength text", [](json& j) { j["strength"] = "strong"; }, "strength: expected a positive number"},
        {"strength infinite", [inf](json& j) { j["strength"] = inf; },
         "strength: expected a positive number"},
        {"unknown top-level field", [](json& j) { j["colour"] = 1; }, "colour: unknown field"},
        {"placement rotation not unit",
         [](json& j) {
             // Four finite numbers, but of length 2, so the count is right and the length is what
             // must be refused.
             j["placement"]["rotation"] = {0, 0, 0, 2};
         },
         "placement.rotation: expected a unit quaternion [x, y, z, w]"},
        {"placement scale zero",
         [](json& j) {
             j["placement"]["scale"] = {1, 0, 1};
         },
         "placement.scale: expected 3 positive numbers"},
        {"no materials", [](json& j) { j["materials"] = json::array(); },
         "materials: expected a non-empty array"},
        {"colour of two numbers",
         [](json& j) {
             j["materials"][0]["color"] = {0.1, 0.2};
         },
         "materials[0].color: expected 3 numbers from 0 to 1"},
        {"colour above one",
         [](json& j) {
             // The right count this time, with one value outside the range from 0 to 1.
             j["materials"][0]["color"] = {0.1, 0.2, 3};
         },
         "materials[0].color: expected 3 numbers from 0 to 1"},
        {"negative density", [](json& j) { j["materials"][0]["density"] = -5; },
         "materials[0].density: expected a positive number"},
        {"negative size",
         [](json& j) {
             j["pieces"][2]["size"] = {1, -1, 1};
         },
         "pieces[2].size: expected 3 positive numbers"},
        {"NaN in size",
         [nan](json& j) {
             // NaN compares false with everything, so a check written as "refuse if value <= 0"
             // would let it through. This case guards against that.
             j["pieces"][2]["size"] = {1, nan, 1};
         },
         "pieces[2].size: expected 3 positive numbers"},
        {"size of a string", [](json& j) { j["pieces"][2]["size"] = "big"; },
         "pieces[2].size: expected 3 positive numbers"},
        {"infinite position",
         [inf](json& j) {
             // Infinity is a number by type, so the loader has to test that coordinates are finite
             // as well.
             j["pieces"][1]["position"] = {0, inf, 0};
         },
         "pieces[1].position: expected 3 numbers"},
        {"missing position", [](json& j) { j["pieces"][1].erase("position"); },
         "pieces[1].position: missing"},
        {"rotation of three numbers",
         [](json& j) {
             // The length of these three numbers is 1, so a check of the length alone would accept
             // them. The count must be checked too.
             j["pieces"][1]["rotation"] = {0, 0, 1};
         },
         "pieces[1].rotation: expected a unit quaternion [x, y, z, w]"},
        {"zero mass", [](json& j) { j["pieces"][0]["mass"] = 0; },
         "pieces[0].mass: expected a positive number"},
        {"material out of range", [](json& j) { j["pieces"][0]["material"] = 3; },
         "pieces[0].material: expected an index below 1"},
        {"material fractional", [](json& j) { j["pieces"][0]["material"] = 0.5; },
         "pieces[0].material: expected an index below 1"},
        {"ground as text", [](json& j) { j["pieces"][0]["ground"] = "yes"; },
         "pieces[0].ground: expected true or false"},
        {"unknown shape", [](json& j) { j["pieces"][0]["shape"] = "sphere"; },
         "pieces[0].shape: expected \"box\" or \"convex\""},
        {"unknown piece field",
         [](json& j) {
             // The correct "size" is still there, so the piece is complete and the misspelt extra
             // field alone must cause the refusal.
             j["pieces"][0]["sise"] = {1, 1, 1};
         },
         "pieces[0].sise: unknown field"},
        {"box with points", [](json& j) { j["pieces"][0]["points"] = json::array(); },
         "pieces[0].points: not allowed on a box"},
        {"convex of three points",
         [](json& j) {
             // Three points are also flat, so the expected message fixes the order: the count is
             // checked before the volume.
             j["pieces"][3]["points"] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
         },
         "pieces[3].points: expected at least 4 points"},
        {"convex of too many points",
         [](json& j) {
             // 65 points, one over the limit, wound along a rising spiral. They are distinct and
             // don't lie in one plane, so the count is the fault on show.
             json pts = json::array();
             for (int i = 0; i < 65; ++i) pts.push_back({std::cos(i * 0.1), i * 0.01, std::sin(i * 0.1)});
             j["pieces"][3]["points"] = pts;
         },
         "pieces[3].points: expected at most 64 points"},
        {"convex point of two numbers",
         [](json& j) {
             j["pieces"][3]["points"][4] = {0, 1};
         },
         "pieces[3].points[4]: expected 3 numbers"},
        {"flat convex",
         [](json& j) {
             // Four points satisfy the minimum, but all have z = 0, so the hull has no thickness.
             j["pieces"][3]["points"] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
         },
         "pieces[3].points: do not enclose a volume"},
        {"no pieces", [](json& j) { j["pieces"] = json::array(); }, "pieces: expected a non-empty array"},
        {"bond to itself",
         [](json& j) {
             j["bonds"][1] = {2, 2};
         },
         "bonds[1]: bonds a piece to itself"},
        {"bond to a missing piece",
         [](json& j) {
             // With four pieces the last valid index is 3, so 4 is the first one out of range.
             j["bonds"][3] = {2, 4};
         },
         "bonds[3]: expected an index below 4"},
        {"negative bond index",
         [](json& j) {
             // A negative index gets the same message as one that is too large.
             j["bonds"][0] = {-1, 1};
         },
         "bonds[0]: expected an index below 4"},
        {"bond repeated reversed",
         [](json& j) {
             // Bond 0 is already [0, 1]. Bonds have no direction, so [1, 0] counts as the same
             // pair.
             j["bonds"][1] = {1, 0};
         },
         "bonds[1]: repeats an earlier bond"},
        {"bond of three",
         [](json& j) {
             j["bonds"][2] = {0, 1, 2};
         },
         "bonds[2]: expected a pair of piece indices"},
        {"bonds not an array", [](json& j) { j["bonds"] = 5; }, "bonds: expected an array"},
        // Beyond the limits nothing is read piece by piece: a 41,000-piece file once took 25 s.
        {"too many pieces",
         [](json& j) { j["pieces"] = json::array_t(BuildingTemplate::maxPieces + 1, j["pieces"][0]); },
         "pieces: expected at most 2048 pieces"},
        {"too many bonds",
         [](json& j) { j["bonds"] = json::array_t(BuildingTemplate::maxBonds + 1, j["bonds"][0]); },
         "bonds: expected at most 16384 bonds"},
        {"too many materials",
         [](json& j) {
             // array_t is a std::vector, so this constructor makes maxMaterials + 1 copies of the
             // first material. The pieces' material index 0 stays valid, which leaves the count as
             // the fault.
             j["materials"] = json::array_t(BuildingTemplate::maxMaterials + 1, j["materials"][0]);
         },
         "materials: expected at most 64 materials"},
    };
    for (const auto& c : cases) {
        json j = smallTemplate();
        c.damage(j);
        // Cleared after the damage and right before parsing, so the count below belongs to this
        // case alone.
        Log::clear();
        const auto t = BuildingTemplate::parse(j, "Buildings/17.json");
        EXPECT_FALSE(t.has_value()) << c.what;
        const auto errors = errorLines();
        // Must hold before errors[0] is read. Being an assertion, it ends the whole test, so later
        // rows don't run after a wrong count, whereas the expectations around it let the loop go
        // on.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0], std::string("Buildings/17.json: ") + c.expected) << c.what;
    }
}

// Covers failures that come before any field is read: a file that doesn't exist, JSON cut off in
// the middle, and a file one byte over maxFileBytes.
TEST(BuildingTemplate, MissingAndMalformedFilesAreOneErrorLineEach) {
    const auto dir = std::filesystem::temp_directory_path() / "topple-building-test";
    // Does nothing if an interrupted run left the directory behind, and the streams below
    // overwrite any old files. absent.json is deliberately not written.
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "broken.json") << "{\"format\": \"topple-building\", "; }
    { std::ofstream(dir / "huge.json") << std::string(BuildingTemplate::maxFileBytes + 1, ' '); }
    for (const auto& name : {"absent.json", "broken.json", "huge.json"}) {
        Log::clear();
        EXPECT_FALSE(BuildingTemplate::load(dir / name).has_value());
        const auto errors = errorLines();
        ASSERT_EQ(errors.size(), 1u);
        // Looks for the file name alone, so the wording of these messages may change without
        // breaking the test.
        EXPECT_NE(errors[0].find(name), std::string::npos) << errors[0];
    }
    std::filesystem::remove_all(dir);
}

TEST(BuildingTemplate, WritingAndReadingGivesTheSameTemplate) {
    for (int n : {1, 17, 31}) {
        const auto t = BuildingTemplate::load(assetFile(n));
        ASSERT_TRUE(t.has_value());
        // The reference for both round trips. Comparing text covers the whole template at once,
        // without a comparison field by field.
        const std::string text = t->toText();
        // Through the JSON value and through the file text, the template survives unchanged.
        const auto viaJson = BuildingTemplate::parse(t->toJson(), "json");
        ASSERT_TRUE(viaJson.has_value());
        EXPECT_EQ(viaJson->toText(), text);
        const auto viaText = BuildingTemplate::parse(json::parse(text), "text");
        ASSERT_TRUE(viaText.has_value());
        EXPECT_EQ(viaText->toText(), text);
        // Compares the JSON values as well as the text, for the template that has been written out
        // and read back.
        EXPECT_EQ(viaText->toJson(), t->toJson());
    }
}

TEST(BuildingTemplate, TextRoundsNumbersAndNeverWritesNegativeZero) {
    BuildingTemplate t = *BuildingTemplate::parse(smallTemplate(), "x");
    // One value for each rule of the number format: negative zero loses its sign, 1.234567 is
    // rounded to four decimals as 1.2346, and 2.5 gets no trailing zeros.
    t.pieces[0].position = {-0.0f, 1.234567f, 2.5f};
    t.pieces[0].mass = 12.0f;
    const std::string text = t.toText();
    EXPECT_NE(text.find("\"position\": [0, 1.2346, 2.5]"), std::string::npos) << text;
    // The comma is part of the search, so "12.0" or "120" would not match.
    EXPECT_NE(text.find("\"mass\": 12,"), std::string::npos);
    const auto back = BuildingTemplate::parse(json::parse(text), "x");
    ASSERT_TRUE(back.has_value());
    // Rounding must settle after one pass: 1.2346 read back as a float has to be written as 1.2346
    // again, or files would drift each time they are saved.
    EXPECT_EQ(back->toText(), text);
}

TEST(BuildingTemplate, SupportFollowsBondsToGroundPieces) {
    BuildingTemplate t = *BuildingTemplate::parse(smallTemplate(), "x");
    // Pieces 0 and 1 are ground pieces. Piece 2 is reached through its bonds to them, and piece 3
    // through piece 2.
    EXPECT_EQ(t.supported(), std::vector<bool>({true, true, true, true}));
    // Cutting the lintel's bonds leaves it and the roof on it without support.
    t.bonds = {{0, 1}};
    // The bonds were replaced after parsing, so the answer has to follow the current list and not
    // one worked out at load time.
    EXPECT_EQ(t.supported(), std::vector<bool>({true, true, false, false}));
    // Bond 0-2 is left out, so support has to travel along the chain 1, 2, 3. One path to the
    // ground is enough, even through another piece.
    t.bonds = {{0, 1}, {1, 2}, {2, 3}};
    EXPECT_EQ(t.supported(), std::vector<bool>({true, true, true, true}));
}
