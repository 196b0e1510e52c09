// Where the data directory is found, and that it is made private when created.
#include "platform/storage/DataDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using platform::DataDirectory;
using topple::testing::ScratchDir;

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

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
        DataDirectory::setOverride(dir / "chosen");
        EXPECT_EQ(DataDirectory::get(), dir / "chosen");
        DataDirectory::setOverride({});
        EXPECT_EQ(DataDirectory::get(), dir / "xdg" / "topple");
    }
    {
        EnvVar relative("XDG_DATA_HOME", "relative/path");
        EXPECT_EQ(DataDirectory::get(), dir / "home" / ".local" / "share" / "topple");
    }
    EnvVar unset("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(DataDirectory::get(), dir / "home" / ".local" / "share" / "topple");
    EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "topple"));
    EXPECT_EQ(modeOf(dir / "home" / ".local" / "share" / "topple"), 0700u);
    EXPECT_TRUE(fs::is_directory(dir / "chosen"));
}
