// Every JSON the program writes is valid JSON whatever bytes it carries: a stored text, a data
// folder, an input file or a replay whose name is not UTF-8 comes out with U+FFFD in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace fs = std::filesystem;
using topple::test::runToppleSeeingErrors;
using topple::test::TempDir;

namespace {
// A path as one shell word.
std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where a writer put its JSON: a file, or standard output when empty.
struct Written {
    std::string command;
    fs::path file;
    bool carriesTheBytes = true;  // false: the writer has no place for them, and only has to stay valid
};

const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD, as UTF-8
}  // namespace

TEST(JsonWriterProgramTest, EveryWriterGivesValidJsonWhateverBytesItCarries) {
    struct Case {
        const char* name;
        // Sets the case up in `dir` and names the writers to check.
        std::function<std::vector<Written>(const fs::path& dir)> writers;
    };
    const std::vector<Case> cases = {
        {"a stored text value",
         [](const fs::path& dir) {
             const std::string d = " --data-dir " + q(dir / "data");
             EXPECT_EQ(runToppleSeeingErrors("prefs set note 'caf\xE9'" + d).exitCode, 0);
             return std::vector<Written>{
                 {"prefs list --json" + d, {}},
                 {"--headless --frames 3 --report " + q(dir / "r.json") + d, dir / "r.json"}};
         }},
        {"a data folder path",
         [](const fs::path& dir) {
             const fs::path data = dir / "caf\xE9";
             const std::string d = " --data-dir " + q(data);
             return std::vector<Written>{
                 {"--headless --stage 1 --frames 20 --report " + q(dir / "r.json") + d, dir / "r.json"},
                 {"prefs list --json" + d, {}, false}};
         }},
        {"an input file path",
         [](const fs::path& dir) {
             const fs::path input = dir / "shots\xFF.jsonl";
             std::ofstream(input) << "{\"frame\": 5, \"press\": true}\n{\"frame\": 6, \"release\": true}\n";
             return std::vector<Written>{{"--headless --stage 1 --frames 20 --input " + q(input) +
                                              " --report " + q(dir / "r.json") + " --data-dir " +
                                              q(dir / "data"),
                                          dir / "r.json"}};
         }},
        {"a replay path",
         [](const fs::path& dir) {
             EXPECT_EQ(runToppleSeeingErrors("--headless --stage 1 --frames 20 --data-dir " + q(dir / "data"))
                           .exitCode,
                       0);
             fs::path recorded;
             for (const auto& e : fs::directory_iterator(dir / "data" / "replays")) recorded = e.path();
             const fs::path odd = dir / "play\xFD.replay.json";
             fs::copy_file(recorded, odd);
             return std::vector<Written>{
                 {"replay --headless " + q(odd) + " --report " + q(dir / "r.json"), dir / "r.json"}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        for (const Written& w : c.writers(dir.path())) {
            SCOPED_TRACE(w.command);
            if (!w.file.empty()) fs::remove(w.file);
            const auto run = runToppleSeeingErrors(w.command);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            const std::string text = w.file.empty() ? run.out : textOf(w.file);
            const auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
            EXPECT_FALSE(parsed.is_discarded()) << text.substr(0, 300);
            if (w.carriesTheBytes) {
                EXPECT_NE(text.find(replacement), std::string::npos) << "the odd byte is shown replaced";
            }
        }
        // The replays a run wrote on the way are valid JSON too.
        if (fs::is_directory(dir / "caf\xE9" / "replays")) {
            for (const auto& e : fs::directory_iterator(dir / "caf\xE9" / "replays")) {
                EXPECT_FALSE(nlohmann::json::parse(textOf(e.path()), nullptr, false).is_discarded());
            }
        }
    }
}
