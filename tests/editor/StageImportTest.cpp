// Importing a stage file into the editor, headless with scripted input: typed into the path field
// or dropped on the window. A proven file joins My stages once its proof replays on this build; a
// forged or foreign proof, or none, makes it the stage being made, to prove again; a broken file is
// refused with its field named; Escape closes the field and leaves the editor open.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

using nlohmann::json;
using topple::test::TempDir;

namespace {

json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

bool logged(const json& report, const std::string& text) {
    for (const auto& line : report["log"])
        if (line["text"].get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

// What the data folder's stages/ holds, scratch files included.
std::vector<std::string> kept(const std::filesystem::path& data) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(data / "stages", ec))
        names.push_back(entry.path().filename().string());
    return names;
}

class StageImportTest : public ::testing::Test {
  protected:
    // One proven stage for every case: proving takes the bot a while.
    static void SetUpTestSuite() {
        folder_ = new TempDir;
        const std::string at = " --out " + (*folder_ / "good.json").string();
        ASSERT_EQ(topple::test::runTopple("stage new --buildings 3 --title Lone" + at).exitCode, 0);
        ASSERT_EQ(
            topple::test::runTopple("stage check --write " + (*folder_ / "good.json").string()).exitCode, 0);
        good_ = readJson(*folder_ / "good.json");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Runs the editor on a data folder of its own with `input` as the player's, until `limit`.
    json run(const std::string& input, const std::string& limit) {
        std::ofstream(dir_ / "in.jsonl") << input;
        const auto result = topple::test::runTopple(
            "--headless --scene EditorScene --data-dir " + (dir_ / "data").string() + " --input " +
            (dir_ / "in.jsonl").string() + " " + limit + " --report " + (dir_ / "report.json").string());
        EXPECT_EQ(result.exitCode, 0);
        return readJson(dir_ / "report.json");
    }
    std::filesystem::path write(const std::string& name, const json& j) {
        std::ofstream(dir_ / name) << j.dump(2);
        return dir_ / name;
    }

    static inline TempDir* folder_ = nullptr;
    static inline json good_;
    TempDir dir_;
};

std::string typed(const std::filesystem::path& file) {
    return R"({"frame": 5, "click": "Canvas/ImportButton"}
{"frame": 7, "text": )" +
           json(file.string()).dump() + R"(}
{"frame": 9, "key": "Return"}
)";
}

std::string dropped(const std::filesystem::path& file) {
    return R"({"frame": 5, "drop": )" + json(file.string()).dump() + "}\n";
}

}  // namespace

// What the screen shows at the end of the run: the text at `path`, or nothing when it is hidden.
std::string shownText(const json& report, const std::string& path) {
    for (const auto& t : report["ui"]["texts"])
        if (t["path"] == path) return t["text"];
    return {};
}

bool shownControl(const json& report, const std::string& path) {
    for (const auto& c : report["ui"]["controls"])
        if (c["path"] == path) return true;
    return false;
}

// The files that need no check of a proof (that one runs in a process of its own, in real time:
// the window test has it). Typed or dropped, each says why it is not in My stages.
TEST_F(StageImportTest, FilesWithoutAProofToCheckSayWhy) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        bool typeIt;  // else dropped
        const char* line;
    };
    const std::vector<Case> cases = {
        {"unproven", [](json& j) { j.erase("proof"); }, true,
         "editor: \"Lone\" has no proof yet: prove it to save it"},
        {"unknown", [](json& j) { j["buildings"][0]["number"] = 60; }, false,
         "unknown.json: buildings[0].number: 60 is not a building (0 to 53)"},
        {"nowhere", nullptr, true, "editor: not imported: "},
    };
    for (const auto& c : cases) {
        std::filesystem::path file = dir_ / (std::string(c.name) + ".json");
        if (c.edit) {
            json j = good_;
            c.edit(j);
            file = write(file.filename().string(), j);
        }
        const json r = run(c.typeIt ? typed(file) : dropped(file), "--frames 20");
        ASSERT_FALSE(r.is_discarded()) << c.name;
        EXPECT_TRUE(logged(r, c.line)) << c.name << "\n" << r["log"].dump(1);
        EXPECT_TRUE(kept(dir_ / "data").empty()) << c.name << ": nothing joins My stages";
        EXPECT_FALSE(shownControl(r, "Canvas/Import/ImportFileButton")) << c.name << ": the field closes";
        std::filesystem::remove_all(dir_ / "data");
    }
    // An unproven stage becomes the stage being made: its building stands on the ground.
    json unproven = good_;
    unproven.erase("proof");
    const json r = run(dropped(write("draft.json", unproven)), "--frames 20");
    EXPECT_EQ(shownText(r, "Canvas/Ground/Placed0/Number"), "3");
    EXPECT_EQ(shownText(r, "Canvas/Shots"), good_["shots"].dump() + " shots");
}

// A proven file typed in starts the check of its proof, with the bar and its Cancel control.
TEST_F(StageImportTest, AProvenFileTypedInStartsTheCheckOfItsProof) {
    const json r = run(typed(write("lone.json", good_)), "--frames 12");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_TRUE(logged(r, "editor: importing lone.json")) << r["log"].dump(1);
    EXPECT_TRUE(shownControl(r, "Canvas/Proof/CancelButton"));
}

// The path field: what is typed shows with its caret, Backspace takes one character (not one
// byte), and Escape closes the field while the editor stays.
TEST_F(StageImportTest, ThePathFieldTypesAndEscapeClosesIt) {
    const std::string open = R"({"frame": 5, "click": "Canvas/ImportButton"}
{"frame": 7, "text": "~/stages/caf\u00e9"}
{"frame": 8, "key": "Backspace"}
)";
    const json typing = run(open, "--frames 12");
    ASSERT_FALSE(typing.is_discarded());
    EXPECT_TRUE(shownControl(typing, "Canvas/Import/ImportFileButton"));
    EXPECT_EQ(shownText(typing, "Canvas/Import/Field/Path"), "~/stages/caf_");
    const json closed = run(open + R"({"frame": 10, "key": "Escape"}
)",
                            "--frames 14");
    EXPECT_FALSE(shownControl(closed, "Canvas/Import/ImportFileButton"));
    EXPECT_EQ(closed["scenes"], json::array({"EditorScene"}));
    EXPECT_FALSE(logged(closed, "editor: importing"));
}
