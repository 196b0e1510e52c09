// The stage file reader: what it accepts, and the one line it gives for each kind of broken file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "editor/StageFile.h"
#include "editor/StageGround.h"

using nlohmann::json;
using topple::StageFile;
using topple::StageGround;

namespace {
const StageGround& ground() {
    const StageGround* g = StageGround::standard();
    // The ASSERT_ macros return without a value, so they cannot be used in a function that returns
    // a reference.
    EXPECT_NE(g, nullptr);
    return *g;
}

// The base document the tests start from, parsed anew on each call so that one test's edits cannot
// reach another. It has no proof, and its first building leaves out z and turn. The star limits
// fit the shots: 2 <= 4 <= 8.
json twoBuildings() {
    return json::parse(R"({
      "format": "topple-stage", "version": 1, "title": "Twins", "author": "Ada",
      "background": 2, "shots": 8, "stars": {"three": 2, "two": 4}, "difficulty": 52,
      "buildings": [{"number": 3, "x": 2}, {"number": 48, "x": 26, "z": 1.5, "turn": 90}]
    })");
}
}  // namespace

TEST(StageFileTest, AGoodFileReadsBackAsItWasWritten) {
    std::string error;
    const auto file = StageFile::parse(twoBuildings(), "twins.json", ground(), error);
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->title, "Twins");
    EXPECT_EQ(file->author, "Ada");
    ASSERT_EQ(file->buildings.size(), 2u);
    EXPECT_EQ(file->buildings[1].number, 48);
    EXPECT_FLOAT_EQ(file->buildings[1].turn, 90);
    EXPECT_FALSE(file->proof);
    // The second reading is compared with the first one's JSON, not with the input, so the test
    // does not depend on how toJson writes the fields the input left out.
    const auto again = StageFile::parse(file->toJson(), "again.json", ground(), error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->toJson(), file->toJson());
    // What is played names the progress, not who made it or what it is called.
    StageFile renamed = *file;
    renamed.title = "Other";
    renamed.author = "Bob";
    EXPECT_EQ(renamed.toCustomStage().key, file->toCustomStage().key);
    renamed.shots = 9;
    EXPECT_NE(renamed.toCustomStage().key, file->toCustomStage().key);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(file->toCustomStage().key.rfind("STAGE_", 0), 0u);
}

TEST(StageFileTest, TheCatalogueAnchorsHoldEveryBuildingSetOfTheSameSize) {
    // The widest buildings touch at the four-building anchors; touching is not overlapping.
    for (const auto& set : std::vector<std::vector<int>>{{52}, {26, 44}, {7, 25, 38}, {26, 32, 38, 44}}) {
        // Built in memory with only its buildings and shots set. Going through toJson and parse is
        // what puts the placement checks to work on it.
        StageFile file;
        const auto anchors = StageGround::anchors(static_cast<int>(set.size()));
        for (std::size_t k = 0; k < set.size(); ++k) file.buildings.push_back({set[k], anchors[k], 0, 0});
        file.shots = 10;
        std::string error;
        EXPECT_TRUE(StageFile::parse(file.toJson(), "set.json", ground(), error)) << error;
    }
}

// Each broken file is refused with the file and the field in its one line.
TEST(StageFileTest, BrokenFilesAreRefusedNamingTheFileAndTheField) {
    // `edit` breaks one thing in a good document and `line` is the whole error expected; `what`
    // only labels a failure.
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        const char* line;
    };
    // In the overlap line the two buildings are named differently: 48 is a building number, 0 an
    // index into the list. The limits for stars.two come from the document itself, from
    // stars.three (2) to shots (8). The huge number is 2^32 + 3: cut to 32 bits it would become 3,
    // a valid building, so the range has to be checked on the full value.
    const std::vector<Case> cases = {
        {"unknown building", [](json& j) { j["buildings"][1]["number"] = 54; },
         "bad.json: buildings[1].number: 54 is not a building (0 to 53)"},
        {"overlap", [](json& j) { j["buildings"][1]["x"] = 6; },
         "bad.json: buildings[1]: building 48 overlaps building 0"},
        {"out of reach", [](json& j) { j["buildings"][1]["x"] = 70; },
         "bad.json: buildings[1]: building 48 stands out of the cannon's reach"},
        {"behind the backdrop", [](json& j) { j["buildings"][0]["z"] = 9; },
         "bad.json: buildings[0]: building 3 stands out of the cannon's reach"},
        {"on the cannon", [](json& j) { j["buildings"][0]["x"] = -25; },
         "bad.json: buildings[0]: building 3 stands on the cannon's place"},
        {"zero shots", [](json& j) { j["shots"] = 0; },
         "bad.json: shots: expected a whole number from 1 to 200"},
        {"star limits beyond the shots", [](json& j) { j["stars"]["two"] = 9; },
         "bad.json: stars.two: expected a whole number from 2 to 8"},
        {"no buildings", [](json& j) { j["buildings"] = json::array(); },
         "bad.json: buildings: expected one to four buildings"},
        {"five buildings",
         [](json& j) {
             // Two buildings plus three makes five. The new ones stand just 1 apart, yet the error
             // expected is the one about the count.
             for (int k = 0; k < 3; ++k) j["buildings"].push_back({{"number", 1}, {"x", 40 + k}});
         },
         "bad.json: buildings: expected one to four buildings"},
        {"unknown field", [](json& j) { j["buildings"][0]["hieght"] = 3; },
         "bad.json: buildings[0].hieght: unknown field"},
        {"future version", [](json& j) { j["version"] = 2; },
         "bad.json: version: version 2 is not known to this build (it reads 1)"},
        {"background", [](json& j) { j["background"] = 4; },
         "bad.json: background: expected a whole number from 0 to 3"},
        {"huge building number", [](json& j) { j["buildings"][0]["number"] = 4294967299ull; },
         "bad.json: buildings[0].number: 4294967299 is not a building (0 to 53)"},
        {"turn", [](json& j) { j["buildings"][0]["turn"] = 720; },
         "bad.json: buildings[0].turn: expected a number from -180 to 180"},
        {"title with a newline", [](json& j) { j["title"] = "a\nb"; },
         "bad.json: title: holds a control character"},
        {"proof with more shots than allowed",
         [](json& j) {
             // The other fields are well formed, with a hash of sixteen digits, so the shots are
             // what gets reported.
             j["proof"] = {{"build", "x"},
                           {"seed", 1},
                           {"looks", json::array()},
                           {"frames", 100},
                           {"worldHash", "0000000000000000"},
                           {"shots", json::array()}};
             // Nine shots against an allowance of 8, at frames 0, 3, ... 24, all within the
             // proof's 100 frames.
             for (int k = 0; k < 9; ++k)
                 j["proof"]["shots"].push_back({{"frame", k * 3}, {"pointer", {1, 2}}});
         },
         "bad.json: proof.shots: expected 1 to 8 shots (the stage's allowance)"},
        {"proof without a hash",
         [](json& j) {
             // One shot is within the allowance, which leaves the two-digit hash as the field to
             // refuse.
             j["proof"] = {{"build", "x"},           {"seed", 1},
                           {"looks", json::array()}, {"frames", 100},
                           {"worldHash", "12"},      {"shots", {{{"frame", 3}, {"pointer", {1, 2}}}}}};
         },
         "bad.json: proof.worldHash: expected sixteen hex digits"},
    };
    for (const auto& c : cases) {
        // A fresh copy and an empty error for each case, so neither an earlier edit nor an earlier
        // message can carry over.
        json j = twoBuildings();
        c.edit(j);
        std::string error;
        // Not fatal, so one failing case does not hide the ones after it.
        EXPECT_FALSE(StageFile::parse(j, "bad.json", ground(), error)) << c.what;
        EXPECT_EQ(error, c.line) << c.what;
    }
    std::string error;
    // With an array at the top there is no field to name, so the line says (top) in its place.
    EXPECT_FALSE(StageFile::parse(json::array(), "bad.json", ground(), error));
    EXPECT_EQ(error, "bad.json: (top): expected a JSON object");
}
