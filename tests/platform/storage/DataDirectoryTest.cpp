// Where the data directory is found, and that it is made private when created.
#include "platform/storage/DataDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/EnvVar.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using platform::DataDirectory;
using topple::testing::EnvVar;
using topple::testing::ScratchDir;

namespace {

// The mask 0777 drops the file type bits that stat also reports, so a directory compares equal to
// plain 0700.
unsigned modeOf(const fs::path& p) {
    struct stat info {};
    ::stat(p.c_str(), &info);
    return info.st_mode & 0777;
}

}  // namespace

TEST(DataDirectory, OverrideThenXdgDataHomeThenHome) {
    ScratchDir dir;
    EnvVar home("HOME", (dir / "home").c_str());
    {
        EnvVar xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
        EXPECT_EQ(DataDirectory::get(dir / "chosen"), dir / "chosen");
        EXPECT_EQ(DataDirectory::get(), dir / "xdg" / "topple");  // a choice is not remembered
    }
    {
        // The XDG specification accepts absolute paths only, so a relative value counts as unset
        // and the directory under HOME is used.
        EnvVar relative("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ(DataDirectory::get(), dir / "home" / ".local" / "share" / "topple");
    }
    EnvVar unset("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DataDirectory::get(), dir / "home" / ".local" / "share" / "topple");
    // The test makes none of these directories itself, so finding them shows that get() creates
    // the path with its parents.
    EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "topple"));
    EXPECT_EQ(modeOf(dir / "home" / ".local" / "share" / "topple"), 0700u);
    // Made by the first call, which only had to name it.
    EXPECT_TRUE(fs::is_directory(dir / "chosen"));
}
