// The data folder's own files as the program finds them: links in it, leftovers of a run that
// died, and a temporary folder that is not there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/RunProgram.h"

namespace fs = std::filesystem;
using topple::test::runToppleSeeingErrors;
using topple::test::TempDir;

namespace {
std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under `dir` with its content: what must not change.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = textOf(e.path());
    return files;
}

std::vector<std::string> replayNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().string().ends_with(".replay.json")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// 35 old replay files, older by name than anything a run writes now.
void oldReplays(const fs::path& dir) {
    fs::create_directories(dir);
    for (int i = 0; i < 35; ++i)
        std::ofstream(dir / ("20200101-000000-" + std::to_string(100 + i) + "-stage1.replay.json")) << "{}\n";
}

int linesWith(const std::string& text, const std::string& word) {
    int n = 0;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        n += text.substr(at, end - at).find(word) != std::string::npos;
    return n;
}
}  // namespace

// A link in the data folder is followed while it leads somewhere inside the folder; one that
// leads out of it is refused in one line, and nothing outside is written, made or removed.
TEST(DataFolderProgramTest, LinksAreFollowedOnlyWhileTheyStayInsideTheFolder) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& outside)> prepare;
        bool refused;
        std::function<void(const fs::path& data)> check;  // what a followed link must show
    };
    const std::vector<Case> cases = {
        {"analytics.jsonl, a link to a file outside",
         [](const fs::path& data, const fs::path& outside) {
             std::ofstream(outside / "notes.txt") << "someone else's\n";
             fs::create_symlink(outside / "notes.txt", data / "analytics.jsonl");
         },
         true, nullptr},
        {"analytics.jsonl, a dangling link outside",
         [](const fs::path& data, const fs::path& outside) {
             fs::create_symlink(outside / "made-through-the-link", data / "analytics.jsonl");
         },
         true, nullptr},
        {"analytics.jsonl, a link to a file inside",
         [](const fs::path& data, const fs::path&) {
             fs::create_directories(data / "logs");
             fs::create_symlink("logs/events.jsonl", data / "analytics.jsonl");
         },
         false,
         [](const fs::path& data) {
             EXPECT_NE(textOf(data / "logs" / "events.jsonl").find("arrivee_level_30"), std::string::npos);
         }},
        {"replays/, a link to a folder outside",
         [](const fs::path& data, const fs::path& outside) {
             oldReplays(outside / "mine");
             fs::create_directory_symlink(outside / "mine", data / "replays");
         },
         true, nullptr},
        {"replays/, a link to a folder inside",
         [](const fs::path& data, const fs::path&) {
             oldReplays(data / "kept");
             fs::create_directory_symlink("kept", data / "replays");
         },
         false,
         [](const fs::path& data) {
             const auto names = replayNames(data / "kept");
             EXPECT_EQ(names.size(), 30u);  // pruned there as in the folder itself
             ASSERT_FALSE(names.empty());
             EXPECT_TRUE(names.back().ends_with("-stage30.replay.json")) << names.back();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data, outside;
        c.prepare(data.path(), outside.path());
        const auto before = snapshot(outside.path());
        const auto r = runToppleSeeingErrors("--headless --stage 30 --frames 30 --data-dir " + data.str());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(snapshot(outside.path()), before);
        EXPECT_FALSE(fs::exists(outside / "made-through-the-link"));
        EXPECT_EQ(linesWith(r.err, "outside"), c.refused ? 1 : 0) << r.err;
        if (c.check) c.check(data.path());
    }
}

// A run that died while writing a replay left its part file: the next run clears it away, but
// not one another run may be writing this moment.
TEST(DataFolderProgramTest, PartFilesLeftByARunThatDiedAreCleanedUp) {
    TempDir data;
    fs::create_directories(data / "replays");
    const fs::path old = data / "replays" / "20260101-000000-000-stage3.replay.json.part";
    const fs::path fresh = data / "replays" / "20260101-000000-001-stage3.replay.json.part";
    std::ofstream(old) << "{\"format\": \"topple-re";
    std::ofstream(fresh) << "{\"format\": \"topple-re";
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(2));
    const auto r = runToppleSeeingErrors("--headless --frames 5 --data-dir " + data.str());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
}

// Watching a replay (the replay command, or the completion panel's Watch it) plays in a
// temporary folder; when TMPDIR names none, another is used and one line says so.
TEST(DataFolderProgramTest, AMissingTemporaryFolderCostsOneLineNotTheReplay) {
    TempDir dir;
    std::ofstream(dir / "a-file") << "not a folder\n";
    // One shot wins stage 1; the tap at frame 400 lands on the completion panel's Watch it.
    const fs::path script = dir / "win.jsonl";
    std::ofstream(script)
        << "{\"frame\": 3, \"aim\": [12, 1.5, -131.9]}\n{\"frame\": 4, \"press\": true}\n"
        << "{\"frame\": 5, \"release\": true}\n"
        << "{\"frame\": 400, \"click\": \"Canvas/LevelCompletionPanal/Panel/WatchButton\"}\n";
    ASSERT_EQ(runToppleSeeingErrors("--headless --stage 4 --frames 20 --data-dir " + dir.str() + "/recorded")
                  .exitCode,
              0);
    const auto recorded = replayNames(dir / "recorded" / "replays");
    ASSERT_EQ(recorded.size(), 1u);
    const std::string replayFile = (dir / "recorded" / "replays" / recorded[0]).string();

    struct Case {
        std::string tmpdir;
        bool passedOver;
    };
    for (const Case& c : {Case{"/nonexistent", true}, Case{dir.str() + "/a-file", true}, Case{"", false}}) {
        for (const bool watchIt : {false, true}) {
            SCOPED_TRACE("TMPDIR=" + c.tmpdir + (watchIt ? ", Watch it" : ", topple replay"));
            TempDir data;
            const auto r = runToppleSeeingErrors(watchIt ? "--headless --stage 0 --frames 900 --input " +
                                                               script.string() + " --data-dir " + data.str()
                                                         : "replay --headless " + replayFile,
                                                 "TMPDIR=" + c.tmpdir);
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_NE(r.out.find("the world ends as recorded"), std::string::npos) << r.out << r.err;
            EXPECT_EQ(linesWith(r.err, "TMPDIR"), c.passedOver ? 1 : 0) << r.err;
        }
    }
}
