// The stage commands of the real program: stages made and proven, played from their files by the
// game and the bot, and broken or forged files refused with their line and exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

using nlohmann::json;
using topple::test::TempDir;

namespace {
struct Result {
    int exitCode = -1;
    std::string out, err;
};

// Runs `topple ARGS` in `dir`, keeping both outputs.
Result runStage(const TempDir& dir, const std::string& args) {
    Result run;
    const std::string err = (dir / "stderr.txt").string();
    const std::string command =
        "cd '" + dir.str() + "' && " + std::string(TOPPLE_BINARY) + " " + args + " 2>'" + err + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

void writeJson(const std::filesystem::path& file, const json& j) {
    std::ofstream(file) << j.dump(2);
}

// The proof's input as a script for --input: every look, then each shot's aim, press and release.
void writeProofScript(const std::filesystem::path& file, const json& proof) {
    std::vector<std::pair<long, json>> entries;
    for (const auto& l : proof["looks"]) entries.push_back({l["frame"], {{"pointer", l["pointer"]}}});
    for (const auto& s : proof["shots"]) {
        const long f = s["frame"];
        entries.push_back({f, {{"pointer", s["pointer"]}}});
        entries.push_back({f + 1, {{"press", true}}});
        entries.push_back({f + 2, {{"release", true}}});
    }
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::ofstream out(file);
    for (auto& [frame, e] : entries) {
        e["frame"] = frame;
        out << e.dump() << "\n";
    }
}
}  // namespace

// One to four buildings, small and tall: the check proves what the bot then wins from the file,
// with the same shots.
class StageSetTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StageSetTest, NewAndCheckAgreeWithTheBotPlayingTheFile) {
    TempDir dir;
    ASSERT_EQ(runStage(dir, std::string("stage new --buildings ") + GetParam() + " --out s.json").exitCode,
              0);
    const json made = readJson(dir / "s.json");
    ASSERT_FALSE(made.is_discarded());
    EXPECT_FALSE(made.contains("proof"));

    const Result check = runStage(dir, "stage check s.json --json --write");
    ASSERT_EQ(check.exitCode, 0) << check.err;
    const json c = json::parse(check.out);
    EXPECT_TRUE(c["winnable"]);
    EXPECT_EQ(c["proof"], "written");
    const int shots = c["shots"];
    EXPECT_GE(shots, 1);
    EXPECT_LE(shots, c["allowance"].get<int>());
    const json proven = readJson(dir / "s.json");
    ASSERT_TRUE(proven.contains("proof"));
    EXPECT_EQ(proven["proof"]["shots"].size(), static_cast<size_t>(shots));
    EXPECT_EQ(proven["stars"], c["proposedStars"]);
    EXPECT_LE(proven["stars"]["three"].get<int>(), proven["stars"]["two"].get<int>());

    const Result bot = runStage(dir, "bot --stage-file s.json --json");
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    const json b = json::parse(bot.out)["stages"][0];
    EXPECT_TRUE(b["won"]);
    EXPECT_EQ(b["shots"], shots);
    EXPECT_EQ(b["worldHash"], c["worldHash"]);
    // The aimed player the check measured is the one the bot plays, and its win sets two stars.
    const json a =
        json::parse(runStage(dir, "bot --stage-file s.json --json --player aimed").out)["stages"][0];
    EXPECT_EQ(a["won"], c["aimed"]["won"]);
    EXPECT_EQ(a["shots"], c["aimed"]["shots"]);
    if (a["won"] == true) {
        EXPECT_EQ(c["proposedStars"]["two"],
                  std::clamp(a["shots"].get<int>(), c["proposedStars"]["three"].get<int>(),
                             c["allowance"].get<int>()));
    }
    // A proven file checks again, its proof replayed, and says so.
    const Result again = runStage(dir, "stage check s.json --json");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(json::parse(again.out)["proof"], "verified");
}

INSTANTIATE_TEST_SUITE_P(Sets, StageSetTest, ::testing::Values("3", "16", "48,1", "3,12,48", "31,42,16,51"));

// A proven stage played as the game plays it, with the proof's own shots as the player's input:
// won with those shots, its stars kept under its own key, the catalogue's keys untouched, and the
// replay of the play repeats.
TEST(StageProgramTest, AProvenStageIsWonInTheGameWithTheProofsShots) {
    TempDir dir;
    ASSERT_EQ(runStage(dir, "stage new --buildings 48,3 --title Pair --out s.json").exitCode, 0);
    ASSERT_EQ(runStage(dir, "stage check s.json --write").exitCode, 0);
    const json file = readJson(dir / "s.json");
    writeProofScript(dir / "proof.jsonl", file["proof"]);
    const long frames = file["proof"]["frames"].get<long>() + 200;
    const Result play = runStage(dir, "--headless --stage-file s.json --seed " +
                                          file["proof"]["seed"].dump() + " --input proof.jsonl --frames " +
                                          std::to_string(frames) + " --data-dir data --report report.json");
    ASSERT_EQ(play.exitCode, 0) << play.err;
    const json report = readJson(dir / "report.json");
    const json& level = report["level"];
    EXPECT_TRUE(level["complete"]);
    EXPECT_EQ(level["starcount"], file["proof"]["shots"].size());
    EXPECT_EQ(level["custom"]["title"], "Pair");
    const int stars = level["stars"];
    EXPECT_GE(stars, 1);
    // Its progress is its own key; the catalogue's star keys and counters are not written.
    const std::string key = level["custom"]["key"].get<std::string>() + "_STARS";
    EXPECT_EQ(report["prefs"][key], stars);
    for (const auto& [k, v] : report["prefs"].items()) {
        EXPECT_EQ(k.rfind("STARS_LEVEL", 0), std::string::npos) << k;
        EXPECT_NE(k, "DESTRUCTION");
        EXPECT_NE(k, "STARS_3");
        EXPECT_NE(k, "LAST_BULLET");
        EXPECT_NE(k, "currentlevel");
    }
    ASSERT_EQ(report["replays"].size(), 1u);
    const Result replay = runStage(dir, "replay --headless " + report["replays"][0].get<std::string>());
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
}

// Broken, forged and foreign files: each refused with its line, exit 2, by the check, the game and
// the bot alike; a stage the bot cannot win within its shots is exit 1.
TEST(StageProgramTest, BrokenForgedAndForeignFilesAreRefused) {
    TempDir dir;
    ASSERT_EQ(runStage(dir, "stage new --buildings 3,48 --out good.json").exitCode, 0);
    ASSERT_EQ(runStage(dir, "stage check good.json --write").exitCode, 0);
    const json good = readJson(dir / "good.json");
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"unknown", [](json& j) { j["buildings"][0]["number"] = 60; },
         "unknown.json: buildings[0].number: 60 is not a building (0 to 53)"},
        {"overlap", [](json& j) { j["buildings"][1]["x"] = 4; },
         "overlap.json: buildings[1]: building 48 overlaps building 0"},
        {"reach", [](json& j) { j["buildings"][1]["x"] = 90; },
         "reach.json: buildings[1]: building 48 stands out of the cannon's reach"},
        {"zero", [](json& j) { j["shots"] = 0; }, "zero.json: shots: expected a whole number from 1 to 200"},
        {"forged", [](json& j) { j["proof"]["worldHash"] = "0123456789abcdef"; },
         "forged.json: proof: its shots do not win the stage as it claims"},
        {"moved",
         [](json& j) {
             j["proof"]["shots"][0]["pointer"] = {5, 5};
         },
         "moved.json: proof: its shots do not win the stage as it claims"},
        {"foreign", [](json& j) { j["proof"]["build"] = "0badc0de0badc0de"; },
         "foreign.json: proof: made by another build of topple (0badc0de0bad"},
    };
    for (const auto& c : cases) {
        json j = good;
        c.edit(j);
        const std::string name = std::string(c.name) + ".json";
        writeJson(dir / name, j);
        for (const std::string& command :
             {"stage check " + name, "--headless --frames 5 --stage-file " + name,
              "bot --json --stage-file " + name}) {
            const Result run = runStage(dir, command);
            EXPECT_EQ(run.exitCode, 2) << command;
            EXPECT_NE(run.err.find(c.line), std::string::npos) << command << "\n" << run.err;
        }
    }
    // A file that is no stage at all.
    std::ofstream(dir / "junk.json") << "{ not json";
    const Result junk = runStage(dir, "stage check junk.json");
    EXPECT_EQ(junk.exitCode, 2);
    EXPECT_NE(junk.err.find("junk.json: not valid JSON"), std::string::npos) << junk.err;
    // Re-proving replaces a stale proof instead of refusing it.
    EXPECT_EQ(runStage(dir, "stage check foreign.json --write").exitCode, 0);
    EXPECT_EQ(runStage(dir, "stage check foreign.json").exitCode, 0);
    // Too few shots for the bot: not winnable, and nothing written.
    json tight = good;
    tight.erase("proof");
    tight["buildings"] = {{{"number", 26}, {"x", -12}},
                          {{"number", 32}, {"x", 6}},
                          {{"number", 38}, {"x", 24}},
                          {{"number", 44}, {"x", 42}}};
    tight["difficulty"] = 399;
    tight["shots"] = 1;
    tight["stars"] = {{"three", 1}, {"two", 1}};
    writeJson(dir / "tight.json", tight);
    const Result lost = runStage(dir, "stage check tight.json --write --json");
    EXPECT_EQ(lost.exitCode, 1) << lost.err;
    EXPECT_FALSE(json::parse(lost.out)["winnable"]);
    EXPECT_FALSE(readJson(dir / "tight.json").contains("proof"));
    // Bad arguments of stage new.
    EXPECT_EQ(runStage(dir, "stage new --buildings 3,99 --out x.json").exitCode, 2);
    EXPECT_EQ(runStage(dir, "stage new --buildings 1,2,3,4,5 --out x.json").exitCode, 2);
    EXPECT_EQ(runStage(dir, "stage new --buildings 3 --shots 0 --out x.json").exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.json"));
}
