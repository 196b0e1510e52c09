// The analytics log: JSON lines appended to a real file, and failures handed back to the caller.
#include "platform/services/AnalyticsLog.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/ScratchDir.h"

using platform::AnalyticsLog;
using platform::Log;
using topple::testing::ScratchDir;

namespace {

// A missing file gives an empty vector, while a line that is not whole JSON makes parse throw, so
// a broken or glued line fails the calling test by itself.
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
    // Taken before the first event and compared again after the last, so each stored time must
    // fall between the two readings in whole seconds.
    const auto before = static_cast<std::int64_t>(std::time(nullptr));
    {
        AnalyticsLog log(file);
        ASSERT_TRUE(log.logEvent("arrivee_level_30"));
        // Quote, backslash and newline have to be escaped in the file: a raw newline would split
        // this event over two lines, and readLines would throw on the first half.
        ASSERT_TRUE(log.logEvent("quote\" and \\ and \n newline"));
        EXPECT_EQ(log.events(),
                  (std::vector<std::string>{"arrivee_level_30", "quote\" and \\ and \n newline"}));
    }
    AnalyticsLog again(file);  // a later run appends
    ASSERT_TRUE(again.logEvent("arrivee_level_40"));
    // The list covers what this object logged, not what the file already held: one name here
    // against three lines on disk.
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
    // The keyword struct is needed because stat also names the function called below.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(AnalyticsLog, AFailedWriteIsReturnedAndNotKept) {
    ScratchDir dir;
    Log::clear();
    // The folder "missing" is not created beforehand, so the append has nowhere to go.
    AnalyticsLog log(dir / "missing" / "analytics.jsonl");
    const auto result = log.logEvent("arrivee_level_30");
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("analytics.jsonl"), std::string::npos) << result.error;
    EXPECT_TRUE(log.events().empty());
    // The failure reaches the caller through the result alone; the engine's log stays silent.
    EXPECT_TRUE(Log::lines().empty());
}

TEST(AnalyticsLog, WithoutAFileEventsAreKeptInMemory) {
    Log::clear();
    // Braces keep this a variable: with parentheses around the empty path the line would declare a
    // function.
    AnalyticsLog log{std::filesystem::path()};
    EXPECT_TRUE(log.logEvent("arrivee_level_50"));
    EXPECT_EQ(log.events(), std::vector<std::string>{"arrivee_level_50"});
    EXPECT_TRUE(log.file().empty());
    EXPECT_TRUE(Log::lines().empty());
}

namespace {
// Follows links and reads a file that cannot be opened as an empty string, so a dangling link and
// an empty file look the same here.
std::string contentOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 600 kB tmpfs under `dir`, unmounted with the object; not mounted where the machine forbids it.
struct SmallDisk {
    explicit SmallDisk(const std::filesystem::path& at) : path(at) {
        // The mount point has to exist before mount is called.
        std::filesystem::create_directories(path);
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=600k") == 0;
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree even while a file on it is still open.
        // Without a successful mount there is nothing to undo.
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    std::filesystem::path path;
    bool mounted = false;
};
}  // namespace

// What may stand in the way of an append, and what the log must leave behind: never a half line
// (the next event would be glued to it), never a byte outside the data folder.
TEST(AnalyticsLog, AFaultNeverLeavesAHalfLineNorWritesOutsideTheFolder) {
    struct Case {
        // The name also steers the loop below: a name containing "disk" gets the small tmpfs, so
        // other cases must avoid that word.
        const char* name;
        // Makes the folder's analytics.jsonl what the case needs; false when the machine cannot.
        std::function<bool(const std::filesystem::path& data, const std::filesystem::path& outside)> prepare;
        // Whether logEvent should succeed; it also picks which checks run afterwards.
        bool written;
    };
    const std::string earlier = "{\"event\":\"arrivee_level_10\",\"t\":1}\n";
    const std::vector<Case> cases = {
        {"the disk fills up part-way through the line",
         [&](const auto& data, const auto&) {
             // The file ends 12 bytes short of a page, and no page is free: the next line fits only
             // in part.
             std::string text;
             while (text.size() + earlier.size() <= 4096 - 12) text += earlier;
             // The earlier line is 35 bytes, so 116 of them make 4060 and 24 spaces bring the file
             // to 4084, 12 short of 4096. The spaces go in front, where JSON allows them, so the
             // first line still parses.
             text.insert(0, std::string(4096 - 12 - text.size(), ' '));
             // The temporary stream closes at the end of this statement, so the text has its page
             // before the filler takes the rest.
             std::ofstream(data / "analytics.jsonl", std::ios::binary) << text;
             std::ofstream filler(data / "filler", std::ios::binary);
             const std::string block(4096, 'x');
             // Runs until a write fails, which is how the full disk shows itself.
             while (filler.write(block.data(), block.size())) {
             }
             return true;
         },
         false},
        {"a link to a file outside the folder",
         [&](const auto& data, const auto& outside) {
             std::ofstream(outside / "elsewhere.txt") << "not the game's\n";
             std::filesystem::create_symlink(outside / "elsewhere.txt", data / "analytics.jsonl");
             return true;
         },
         false},
        {"a dangling link to a file outside the folder",
         [&](const auto& data, const auto& outside) {
             // The target does not exist, so an open that followed the link and created the file
             // would show up as a new entry in the outside folder.
             std::filesystem::create_symlink(outside / "made-through-a-link", data / "analytics.jsonl");
             return true;
         },
         false},
        {"a link to a file inside the folder",
         [&](const auto& data, const auto&) {
             std::filesystem::create_directories(data / "logs");
             std::ofstream(data / "logs" / "events.jsonl") << earlier;
             // A relative target is resolved from the link's own folder, so this stays within
             // data.
             std::filesystem::create_symlink("logs/events.jsonl", data / "analytics.jsonl");
             return true;
         },
         true},
        {"a half line left by an older build",
         [&](const auto& data, const auto&) {
             // There is no newline at the end, so the next event must start a line of its own to
             // be readable.
             std::ofstream(data / "analytics.jsonl", std::ios::binary)
                 << earlier << "{\"event\":\"arrivee_le";
             return true;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are declared before the disk and so destroyed after it: the tmpfs is unmounted
        // before its parent folder is cleaned up.
        ScratchDir dir, outside;
        const bool onSmallDisk = std::string(c.name).find("disk") != std::string::npos;
        std::optional<SmallDisk> disk;
        std::filesystem::path data = dir / "data";
        if (onSmallDisk) {
            if (::geteuid() != 0) {
                std::cout << "[ skipped  ] " << c.name << ": mounting a small disk needs root\n";
                continue;
            }
            disk.emplace(data);
            if (!disk->mounted) {
                std::cout << "[ skipped  ] " << c.name << ": this machine does not allow mounting\n";
                continue;
            }
        } else {
            std::filesystem::create_directories(data);
        }
        // Runs after the mount, so that the files land on the small disk and not in the folder
        // beneath it.
        ASSERT_TRUE(c.prepare(data, outside.path()));
        const std::string before = contentOf(data / "analytics.jsonl");
        std::map<std::filesystem::path, std::string> outsideBefore;
        for (const auto& e : std::filesystem::directory_iterator(outside.path()))
            outsideBefore[e.path()] = contentOf(e.path());

        AnalyticsLog log(data / "analytics.jsonl");
        const auto result = log.logEvent("arrivee_level_30");
        EXPECT_EQ(static_cast<bool>(result), c.written) << result.error;
        // Nothing outside the folder was made or changed.
        std::map<std::filesystem::path, std::string> outsideAfter;
        for (const auto& e : std::filesystem::directory_iterator(outside.path()))
            outsideAfter[e.path()] = contentOf(e.path());
        // Comparing paths with contents catches a file added, removed or altered.
        EXPECT_EQ(outsideAfter, outsideBefore);
        if (!c.written) {
            EXPECT_FALSE(result.error.empty());
            EXPECT_EQ(contentOf(data / "analytics.jsonl"), before);  // as it was, to the byte
            EXPECT_TRUE(log.events().empty());
        }
        if (onSmallDisk) {
            // Space comes back: the next event is a whole line after the earlier ones.
            std::filesystem::remove(data / "filler");
            // The same log object is used again, so an earlier failure must not stop later
            // appends.
            ASSERT_TRUE(log.logEvent("arrivee_level_40"));
            // Starting at -1 shows that the reader really set the count: 0 means each line was
            // readable, the padded first one included.
            int skipped = -1;
            const auto names = AnalyticsLog::readNames(data / "analytics.jsonl", skipped);
            EXPECT_EQ(skipped, 0);
            ASSERT_FALSE(names.empty());
            EXPECT_EQ(names.back(), "arrivee_level_40");
        }
        if (c.written) {
            // Whatever lies before, the reader passes over what it cannot read and finds the event.
            int skipped = -1;
            const auto names = AnalyticsLog::readNames(data / "analytics.jsonl", skipped);
            ASSERT_FALSE(names.empty());
            // Both cases that expect success begin with the level 10 event, so finding it first
            // shows that the older content survived the append.
            EXPECT_EQ(names.front(), "arrivee_level_10");
            EXPECT_EQ(names.back(), "arrivee_level_30");
        }
    }
}
