// The privacy-policy screen: what it says this build does and where this run keeps its files,
// and the way back home from its back control.
#include <gtest/gtest.h>

#include "platform/ui/UISystem.h"
#include "support/MenuRun.h"

namespace {
// Takes a fresh layout report on each call and returns the first text whose path matches exactly.
// With no such text it returns an empty string, so a search for expected words then fails as an
// ordinary expectation.
std::string pageText() {
    const nlohmann::json ui = platform::UISystem::layoutReport();
    for (const auto& t : ui["texts"])
        if (t["path"].get<std::string>() == "Canvas/Page/Text") return t["text"].get<std::string>();
    return "";
}
}  // namespace

TEST(PolicyScriptTest, ThePageSaysWhatThisBuildDoesAndNamesThisRunsDataFolder) {
    topple::test::TempDir dir;
    // The space in the folder name checks that the page shows such a path as it is, with nothing
    // escaped or cut.
    const std::filesystem::path folder = dir.path() / "another place";
    topple::test::MenuRun run("PolicyScene", {}, folder);
    run.app().runFrames(2);
    const std::string text = pageText();
    // The newline on each side demands that the folder stands alone on its line; the path inside a
    // sentence would not match.
    EXPECT_NE(text.find("\n" + folder.string() + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("~/.local/share/topple"), std::string::npos)
        << "not the default when another is used";
    for (const char* said : {"house adverts of Topple itself", "Nothing about you is sent anywhere",
                             "progress", "games profile", "analytics", "replays"})
        EXPECT_NE(text.find(said), std::string::npos) << said;
    EXPECT_EQ(text.find("shows no ads"), std::string::npos);
}

TEST(PolicyScriptTest, BackOpensTheHomeScreen) {
    topple::test::MenuRun run("PolicyScene");
    run.tap("Canvas/TopBar/BackButton");
    // Comparing the whole list also rules out a scene opened in between or Home opened twice.
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"PolicyScene", "HomeSene"}));
}
