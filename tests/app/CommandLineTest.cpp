// Faulty arguments and settings on the command line: each refused with exit code 2 and one short
// line naming the option, or read as written; never taken silently as something else.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace fs = std::filesystem;
using topple::test::runToppleSeeingErrors;
using topple::test::TempDir;

namespace {
// Splits on '\n' and keeps empty lines in between: "a\n\nb" gives "a", "" and "b". A closing
// newline adds no entry, so one message ending in a newline counts as one line, and an extra blank
// line counts as a second.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    // Text after the last newline is still a line; without this an unterminated message would be
    // lost from the count.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The seed the run's replay names (hex), or empty.
std::string recordedSeed(const fs::path& data) {
    // With an error code, a missing replays folder gives an empty loop instead of an exception.
    // The empty result then fails the caller's comparison with the expected seed.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(data / "replays", ec)) {
        std::ifstream in(e.path());
        // Parsing without exceptions turns broken JSON into a discarded value, which is no object,
        // so the file is passed over and the search goes on.
        const auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("seed")) return j["seed"].get<std::string>();
    }
    return {};
}
}  // namespace

// All rows share one scratch folder, and no row may create its home or data folder. A folder left
// by one row would therefore make the later rows fail as well.
TEST(CommandLineTest, EachFaultyArgumentIsRefusedInOneShortLine) {
    TempDir dir;
    const std::string d = " --data-dir " + dir.str() + "/data";
    // Nothing ever writes to this pipe. Opening it for reading in the ordinary way would wait for
    // a writer, so its row can only end if the kind of file is found out first.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.replay.json");
    struct Case {
        std::string args;
        std::string named;  // what the line must name
    };
    // Rows that try --data-dir itself, and the bot and replay rows, go without the shared folder
    // option. The quotes in '' are for the shell, which passes on an empty argument.
    const std::vector<Case> cases = {
        {"--headless --frames 1 --seed -1" + d, "--seed"},
        {"--headless --frames 1 --seed 18446744073709551616" + d, "--seed"},  // 2^64
        {"--headless --frames 1 --seed 1e23" + d, "--seed"},
        {"--headless --frames 1 --seed 0x10" + d, "--seed"},
        {"--headless --frames 1 --seed ''" + d, "--seed"},
        {"--headless --frames 1 --stage ''" + d, "--stage"},
        {"--headless --frames 1 --stage 0x10" + d, "--stage"},
        {"--headless --frames 1 --stage +5" + d, "--stage"},
        {"--headless --frames 1 --stage 400" + d, "--stage"},
        {"--headless --frames 1 --stage 99999999999999999999999" + d, "--stage"},
        {"--headless --frames 1 --data-dir ''", "--data-dir"},
        {"prefs list --data-dir ''", "--data-dir"},
        {"--headless --seconds inf" + d, "--seconds"},
        {"--headless --seconds -1" + d, "--seconds"},
        {"--headless --seconds 0" + d, "--seconds"},
        {"--headless --seconds abc" + d, "--seconds"},
        {"--headless --seconds 1e400" + d, "--seconds"},
        {"--headless --seconds nan" + d, "--seconds"},
        {"bot --stages 0 --jobs 0", "--jobs"},
        {"bot --stages 0 --jobs -3", "--jobs"},
        {"bot --stages 0 --seed -1", "--seed"},
        {"replay --headless " + (dir / "folder.replay.json").string(), "is a folder"},
        {"replay --headless " + (dir / "fifo").string(), "is a pipe"},
        {"replay --headless /dev/zero", "is a device"},
        {"replay --headless " + (dir / "missing.replay.json").string(), "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // HOME points into the scratch folder: a refusal that fell through to the player's own
        // folder would show up there.
        const auto r = runToppleSeeingErrors(c.args, "HOME=" + dir.str() + "/home XDG_DATA_HOME=");
        EXPECT_EQ(r.exitCode, 2) << r.err;
        const auto lines = linesOf(r.err);
        // Must stop here on a wrong count, because the checks below read the first line. This ends
        // the whole test, so the remaining rows are not run.
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_LE(lines[0].size(), 160u) << lines[0];
        EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_FALSE(fs::exists(dir / "home"));
        // The folder named on the command line must not exist either: a refusal has to come before
        // the data folder is made.
        EXPECT_FALSE(fs::exists(dir / "data"));
    }
}

// What is refused above is refused for what it is: the same numbers written plainly are taken
// exactly, the largest seed included.
TEST(CommandLineTest, NumbersWrittenPlainlyAreReadExactly) {
    struct Case {
        const char* seed;
        const char* recorded;  // as the replay writes it, in hex
    };
    // The first seed is 2^64 - 1, sixteen f digits in hex; a detour through a double would round
    // it up to 2^64. 007 is plain 7, and the recorded form is padded to sixteen digits.
    for (const Case c : {Case{"18446744073709551615", "ffffffffffffffff"}, Case{"007", "0000000000000007"},
                         Case{"0", "0000000000000000"}}) {
        SCOPED_TRACE(c.seed);
        // A new folder for each seed, since the search returns the first seed it meets and could
        // otherwise pick up an earlier run's replay.
        TempDir dir;
        // Stage 010 is there for its leading zero: read as octal it would be 8, while the report
        // must show 10.
        const auto r =
            runToppleSeeingErrors(std::string("--headless --frames 5 --stage 010 --seed ") + c.seed +
                                  " --data-dir " + dir.str() + " --report " + dir.str() + "/r.json");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(recordedSeed(dir.path()), c.recorded);
        std::ifstream in(dir / "r.json");
        EXPECT_EQ(nlohmann::json::parse(in)["prefs"]["PlayLevel"], 10);
    }
}

// Testers' settings in the environment take the spellings people type, and a value that means
// nothing is said to be ignored, in one line.
TEST(CommandLineTest, EnvironmentSettingsTakeTheObviousSpellingsOrSayTheyIgnoredOne) {
    struct Case {
        std::string environment;
        bool noFill;
        bool signInFails;
        bool saysIgnored;
    };
    // A word that means nothing, such as maybe or nope, must leave the setting as if it were off
    // and be reported; 0, off and ok also leave it off, but silently.
    const std::vector<Case> cases = {
        {"TOPPLE_ADS_NO_FILL=1", true, false, false},     {"TOPPLE_ADS_NO_FILL=yes", true, false, false},
        {"TOPPLE_ADS_NO_FILL=TRUE", true, false, false},  {"TOPPLE_ADS_NO_FILL=On", true, false, false},
        {"TOPPLE_ADS_NO_FILL=0", false, false, false},    {"TOPPLE_ADS_NO_FILL=off", false, false, false},
        {"TOPPLE_ADS_NO_FILL=maybe", false, false, true}, {"TOPPLE_SIGN_IN=fail", false, true, false},
        {"TOPPLE_SIGN_IN=FAIL", false, true, false},      {"TOPPLE_SIGN_IN=ok", false, false, false},
        {"TOPPLE_SIGN_IN=nope", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        TempDir dir;
        const auto r = runToppleSeeingErrors(
            "--headless --frames 120 --data-dir " + dir.str() + " --report " + dir.str() + "/r.json",
            c.environment);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::ifstream in(dir / "r.json");
        const auto report = nlohmann::json::parse(in);
        // One load event without fill anywhere in the history is enough. Entries that lack either
        // key read as empty text and do not match.
        bool noFill = false;
        for (const auto& e : report["ads"]["history"])
            if (e.value("event", "") == "load" && e.value("outcome", "") == "no fill") noFill = true;
        EXPECT_EQ(noFill, c.noFill);
        // The whole list is compared: exactly one reply, and that one failed. An empty list or a
        // second reply counts as not failing.
        EXPECT_EQ(report["services"]["signInReplies"] == nlohmann::json::array({"failed"}), c.signInFails)
            << report["services"]["signInReplies"];
        const std::string name = c.environment.substr(0, c.environment.find('='));
        const auto lines = linesOf(r.err);
        // Both words must stand in the same line, so other messages on standard error do not
        // disturb the count. For TOPPLE_SIGN_IN=nope the name looked for is TOPPLE_SIGN_IN.
        const auto said = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(name) != std::string::npos && l.find("ignored") != std::string::npos;
        });
        EXPECT_EQ(said, c.saysIgnored ? 1 : 0) << r.err;
    }
}
