// Folders a program keeps only while it runs: what one killed before it could tidy up left
// behind goes when the next one starts, and nothing else does.
#include "platform/core/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/ScratchDir.h"

namespace {
namespace fs = std::filesystem;

// The process id of a child that has come and gone.
pid_t deadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// TMPDIR points at a scratch folder while the object lives.
class TemporaryFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        ::setenv("TMPDIR", dir_.str().c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", saved_.c_str(), 1);
    }
    topple::testing::ScratchDir dir_;
    std::string saved_;
};

TEST_F(TemporaryFolderTest, OnlyTheFoldersOfProcessesThatAreGoneAreRemoved) {
    const std::string dead = std::to_string(deadProcess()), alive = std::to_string(::getpid());
    fs::create_directories(dir_ / "elsewhere");
    std::ofstream(dir_ / "elsewhere" / "keep") << "kept\n";
    struct Case {
        std::string name;
        enum { folder, file, link } kind;
        bool removed;
    } cases[] = {
        {"topple-job-" + dead + "-a1B2c3", Case::folder, true},
        {"topple-job-" + alive + "-a1B2c3", Case::folder, false},  // its owner still runs
        {"topple-job-" + dead + "-a1B2", Case::folder, false},     // not a name mkdtemp makes
        {"topple-job-" + dead + "x-a1B2c3", Case::folder, false},
        {"topple-other-" + dead + "-a1B2c3", Case::folder, false},  // another program's
        {"topple-job-" + dead + "-d4E5f6", Case::file, false},
        {"topple-job-" + dead + "-g7H8i9", Case::link, false},  // never followed
    };
    for (const Case& c : cases) {
        const fs::path p = dir_ / c.name;
        if (c.kind == Case::folder) {
            fs::create_directories(p / "inside");
            std::ofstream(p / "inside" / "play.json") << "{}\n";
        } else if (c.kind == Case::file) {
            std::ofstream(p) << "a file\n";
        } else {
            fs::create_directory_symlink(dir_ / "elsewhere", p);
        }
    }
    EXPECT_EQ(platform::TemporaryFolder::removeAbandoned("topple-job"), 1);
    for (const Case& c : cases)
        EXPECT_EQ(!fs::exists(fs::symlink_status(dir_ / c.name)), c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir_ / "elsewhere" / "keep"));
}

TEST_F(TemporaryFolderTest, AFolderNamedAfterItsProcessLivesWithItAndGoesWithTheObject) {
    fs::path made;
    {
        platform::TemporaryFolder folder(platform::TemporaryFolder::ownPrefix("topple-job"));
        ASSERT_TRUE(folder);
        made = folder.path();
        EXPECT_EQ(made.parent_path(), dir_.path());
        EXPECT_TRUE(made.filename().string().starts_with("topple-job-" + std::to_string(::getpid()) + "-"));
        EXPECT_EQ(platform::TemporaryFolder::removeAbandoned("topple-job"), 0);
        EXPECT_TRUE(fs::is_directory(made));
    }
    EXPECT_FALSE(fs::exists(made));
}

}  // namespace
