// The analytics log: JSON lines appended to a real file, and failures handed back to the caller.
#include "platform/services/AnalyticsLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/ScratchDir.h"

using platform::AnalyticsLog;
using platform::Log;
using topple::testing::ScratchDir;

namespace {

// Writes events through a log object, then opens the file separately and parses it line by line,
// so the checks cover the bytes on disk as well as the object's own list. The later cases give a
// path that cannot be opened and an empty path. Both expect the shared Log to stay empty, so they
// clear it first. A line that is not valid JSON makes the parse throw, which fails the test.
std::vector<nlohmann::json> readLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace

TEST(AnalyticsLog, EachEventIsOneJsonLineWithItsTimeAndIsKeptForTheReport) {
    ScratchDir dir;
    const auto file = dir / "analytics.jsonl";
    // Lower bound for the stamps, taken before the first write; times are whole seconds, so both
    // bounds are inclusive.
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    {
        AnalyticsLog log(file);
        ASSERT_TRUE(log.logEvent("arrivee_level_30"));
        // A newline written unescaped would split this record in two and break both the parse and
        // the count of three.
        ASSERT_TRUE(log.logEvent("quote\" and \\ and \n newline"));
        EXPECT_EQ(log.events(),
                  (std::vector<std::string>{"arrivee_level_30", "quote\" and \\ and \n newline"}));
    }
    AnalyticsLog again(file);  // a later run appends
    ASSERT_TRUE(again.logEvent("arrivee_level_40"));
    // The list covers this object's events only, although the file now holds three.
    EXPECT_EQ(again.events(), std::vector<std::string>{"arrivee_level_40"});

    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "arrivee_level_30");
    EXPECT_EQ(lines[1]["event"], "quote\" and \\ and \n newline");
    EXPECT_EQ(lines[2]["event"], "arrivee_level_40");
    for (const auto& line : lines) {
        EXPECT_EQ(line.size(), 2u);
        ASSERT_TRUE(line["t"].is_number_integer());
        EXPECT_GE(line["t"].get<std::int64_t>(), before);
        EXPECT_LE(line["t"].get<std::int64_t>(), static_cast<std::int64_t>(std::time(nullptr)));
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AnalyticsLog, AFailedWriteIsReturnedAndNotKept) {
    ScratchDir dir;
    Log::clear();
    // The "missing" directory is never created, so the file cannot be opened.
    AnalyticsLog log(dir / "missing" / "analytics.jsonl");
    const auto result = log.logEvent("arrivee_level_30");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("analytics.jsonl"), std::string::npos) << result.error;
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(Log::lines().empty());
}

TEST(AnalyticsLog, WithoutAFileEventsAreKeptInMemory) {
    Log::clear();
    // Braces are needed: with parentheses this would declare a function.
    AnalyticsLog log{std::filesystem::path()};
    EXPECT_TRUE(log.logEvent("arrivee_level_50"));
    EXPECT_EQ(log.events(), std::vector<std::string>{"arrivee_level_50"});
    EXPECT_TRUE(log.file().empty());
    EXPECT_TRUE(Log::lines().empty());
}
