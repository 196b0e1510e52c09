// A stage whose building cannot be loaded is never a free win: it is not played, it writes no
// progress, the player is told so with the way back, and the stage bot reports it as not played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/EnvVar.h"
#include "support/LevelRun.h"

namespace fs = std::filesystem;
using namespace topple;
using topple::test::LevelRun;
using topple::test::TempDir;

namespace {

// A copy of the building templates in which building 3 (stage 0's only one) is broken; runs made
// while it stands find their assets there, as a program started with TOPPLE_ASSETS does.
class BrokenBuildingAssets {
  public:
    BrokenBuildingAssets() {
        fs::copy(fs::path(TOPPLE_SOURCE_DIR) / "assets", dir_.path(), fs::copy_options::recursive);
        std::ofstream(dir_ / "Buildings/3.json", std::ios::trunc)
            << "{\"format\": \"topple-building\", \"pie";
        root_.emplace("TOPPLE_ASSETS", dir_.path().c_str());
    }
    const fs::path& path() const { return dir_.path(); }

  private:
    TempDir dir_;
    std::optional<topple::testing::EnvVar> root_;
};

}  // namespace

TEST(UnplayableStageTest, AStageWhoseBuildingCannotBeLoadedCannotBeWonAndWritesNoProgress) {
    BrokenBuildingAssets assets;
    platform::Log::clear();
    LevelRun run(0);
    manager& level = run.level();
    EXPECT_NE(level.unplayableReason().find("Building 3"), std::string::npos) << level.unplayableReason();
    EXPECT_TRUE(platform::Log::contains("the stage cannot be played", platform::LogLevel::Error));
    ASSERT_TRUE(level.unplayablePanel);
    EXPECT_TRUE(level.unplayablePanel->activeInHierarchy());
    EXPECT_EQ(level.unplayablePanel->transform()
                  .find("Panel/Reason")
                  ->gameObject()
                  .getComponent<platform::Text>()
                  ->text,
              level.unplayableReason());
    auto* cannon = platform::SceneManager::findObjectOfType<BallFire>();
    ASSERT_TRUE(cannon);
    EXPECT_FALSE(cannon->enabled());

    // A ball's burst before any piece lands (what a stage short of its building used to turn into
    // a three-star win), then pieces reaching the ground: nothing completes.
    level.checklevelcomplition();
    run.dropPieces(3);
    run.runGameSeconds(3.0);
    EXPECT_FALSE(level.isComplete());
    EXPECT_FALSE(level.levelCompletionPanal->activeInHierarchy());
    EXPECT_FALSE(run.store().hasKey("STARS_LEVEL0"));
    EXPECT_FALSE(run.store().hasKey("DESTRUCTION"));
    EXPECT_EQ(run.store().getInt("currentlevel"), 0);
    EXPECT_EQ(run.store().getInt("PlayLevel"), 0);

    // The way back: the panel's buttons lead to the stage list and home.
    auto* stages = level.unplayablePanel->transform()
                       .find("Panel/StagesButton")
                       ->gameObject()
                       .getComponent<platform::Button>();
    ASSERT_TRUE(stages);
    EXPECT_TRUE(stages->click());
    run.app().runFrame();
    EXPECT_EQ(run.app().loadedScenes().back(), "LevelsScene");
}

TEST(UnplayableStageTest, TheBotReportsSuchAStageAsNotPlayedAndARunWithoutAWinFails) {
    BrokenBuildingAssets assets;
    const std::string command = "TOPPLE_ASSETS=" + assets.path().string() + " " + TOPPLE_BINARY +
                                " bot --stages 0 --jobs 1 --json > " + (assets.path() / "out.json").string() +
                                " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(assets.path() / "out.json");
    const auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    const auto& s = j["stages"][0];
    EXPECT_EQ(s["won"], false);
    EXPECT_EQ(s["played"], false);
    EXPECT_NE(s["notPlayed"].get<std::string>().find("Building 3"), std::string::npos) << s.dump();
}
