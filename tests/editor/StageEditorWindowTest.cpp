// The stage editor in a window: two buildings picked from the sheet and a proof running with its
// bar, then a proven stage saved and shown in "My stages" with its stars, and stage files dropped
// on the window: a forged proof offered to prove again, a proven file joining "My stages".
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

using nlohmann::json;
using topple::test::TempDir;

namespace {
json report(const TempDir& dir, const std::string& input, const std::string& limit,
            const std::string& picture) {
    std::ofstream(dir / "in.jsonl") << input;
    const auto run =
        topple::test::runTopple("--scene EditorScene --data-dir " + (dir / "data").string() + " --input " +
                                (dir / "in.jsonl").string() + " " + limit + " --screenshot " +
                                (dir / picture).string() + " --report " + (dir / "report.json").string());
    EXPECT_EQ(run.exitCode, 0);
    std::ifstream in(dir / "report.json");
    return json::parse(in, nullptr, false);
}

bool logged(const json& r, const std::string& text) {
    for (const auto& line : r["log"])
        if (line["text"].get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

const char* twoBuildings = R"({"frame": 5, "click": "Canvas/Sheet/Building3"}
{"frame": 8, "click": "Canvas/Sheet/Building48"}
{"frame": 11, "click": "Canvas/ProveButton"}
)";
}  // namespace

TEST(StageEditorWindowTest, TwoBuildingsPlacedAndTheProofsBarShows) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    TempDir dir;
    // The run ends a few frames into the proof: the picture is of the bar with its Cancel control.
    const json r = report(dir, twoBuildings, "--frames 14", "proving.png");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_TRUE(logged(r, "editor: placed building 3 at 12"));
    EXPECT_TRUE(logged(r, "editor: placed building 48 at"));
    EXPECT_TRUE(logged(r, "editor: proving a stage of 2 buildings"));
    EXPECT_GT(std::filesystem::file_size(dir / "proving.png"), 10000u);
    // The editor ended with the proof in flight: no stage was kept, no scratch file stays behind.
    EXPECT_FALSE(logged(r, "editor: saved"));
}

TEST(StageEditorWindowTest, AProvenStageIsSavedAndListedInMyStages) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    TempDir dir;
    const std::string input = std::string(twoBuildings) + R"({"t": 4.0, "click": "Canvas/SaveButton"}
)";
    const json r = report(dir, input, "--seconds 4.6", "saved.png");
    ASSERT_FALSE(r.is_discarded());
    ASSERT_TRUE(logged(r, "editor: Proven in ")) << r["log"].dump();
    EXPECT_TRUE(logged(r, "editor: saved "));
    EXPECT_TRUE(logged(r, "editor: my stage My stage   0/3 stars"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data" / "stages")) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "the proof's scratch file was left";
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(StageEditorWindowTest, ADroppedFileJoinsMyStagesOnlyOnceItsProofReplays) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    TempDir dir;
    const std::string good = (dir / "lone.json").string(), forged = (dir / "forged.json").string();
    ASSERT_EQ(topple::test::runTopple("stage new --buildings 3 --title Lone --out " + good).exitCode, 0);
    ASSERT_EQ(topple::test::runTopple("stage check --write " + good).exitCode, 0);
    json file;
    std::ifstream(good) >> file;
    file["proof"]["worldHash"] = "0123456789abcdef";
    std::ofstream(forged) << file.dump(2);
    // Each check runs the bot in a process of its own; the second drop waits for the first's verdict.
    const std::string input = "{\"frame\": 5, \"drop\": " + json(forged).dump() +
                              "}\n{\"t\": 3.5, \"drop\": " + json(good).dump() + "}\n";
    const json r = report(dir, input, "--seconds 7", "imported.png");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_TRUE(logged(r, "editor: Its proof does not replay on this build: prove it again to save it"))
        << r["log"].dump(1);
    EXPECT_TRUE(logged(r, "editor: Imported \"Lone\" to My stages")) << r["log"].dump(1);
    EXPECT_TRUE(logged(r, "editor: my stage Lone   0/3 stars"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "data" / "stages"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u) << "only the proven file is kept, no scratch copy";
    json kept;
    std::ifstream(dir / "data" / "stages" / names[0]) >> kept;
    json original;
    std::ifstream(good) >> original;
    EXPECT_EQ(kept["proof"], original["proof"]);
}
