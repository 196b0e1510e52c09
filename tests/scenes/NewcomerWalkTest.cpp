// A newcomer's first session, headless and scripted the way a player's taps arrive: boot, home,
// the stage list, stage 1, pause, running out of shots, a win, replay, the next stage, and the
// last stage with the screen that says the game is finished.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/HandleStages.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "scenes/GameScenes.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::SceneManager;
using platform::Vector3;
using topple::test::LevelRun;

namespace {
const Vector3 openGround(0, 0, -127.9f);

bool shows(const std::string& path) {
    return SceneManager::find(path) != nullptr;
}
const std::string& sceneNow(LevelRun& run) {
    return run.app().loadedScenes().back();
}
// Taps the cell of a stage in the open stage list, once the list has come to rest on it.
void tapStageCell(LevelRun& run, int stage) {
    run.runGameSeconds(0.5);
    platform::GameObject* content = SceneManager::find("Canvas/Scroll View/Viewport/Content");
    ASSERT_NE(content, nullptr);
    platform::Transform* cell = content->transform().child(stage);
    ASSERT_NE(cell, nullptr);
    const platform::Rect r =
        cell->child(1)->gameObject().getComponent<platform::RectTransform>()->screenRect();
    run.input().pushPointer(r.x + r.width / 2, r.y + r.height / 2);
    run.release();
    run.app().runFrame();
}
}  // namespace

TEST(NewcomerWalkTest, BootHomeStagesPlayPauseOutOfShotsWinReplayNextAndTheLastStage) {
    RunOptions options;
    options.scene = bootSceneName;
    LevelRun run(std::nullopt, 1, options);
    run.app().runFrame();

    // Boot leads home at once; home shows the star total and leads to the stage list.
    ASSERT_EQ(sceneNow(run), "HomeSene");
    EXPECT_TRUE(shows("Canvas/StarTotal"));
    run.tap("Canvas/StagesButton");
    run.app().runFrame();
    ASSERT_EQ(sceneNow(run), "LevelsScene");
    EXPECT_EQ(SceneManager::find("Canvas/TopBar/TotalStars")->getComponent<platform::Text>()->text, "0");

    // Stage 1: the goal and the star limits are on screen.
    tapStageCell(run, 0);
    ASSERT_EQ(sceneNow(run), "MainScene");
    EXPECT_EQ(run.level().playedStage(), 0);
    EXPECT_TRUE(shows("Canvas/StageCard"));
    EXPECT_EQ(run.level().goalLabel->text.rfind("0 / ", 0), 0u);

    // Pause holds the game; resume costs no shot.
    run.tap("Canvas/TopBar/SettingsButton");
    EXPECT_TRUE(run.level().paused());
    const double pausedAt = platform::Time::timeAsDouble();
    run.app().runRealSeconds(1.0);
    EXPECT_EQ(platform::Time::timeAsDouble(), pausedAt);
    run.tap("Canvas/Settingpanal/Panel/CloseButton");
    EXPECT_FALSE(run.level().paused());
    EXPECT_EQ(run.cannon().starcount(), 0);

    // Four shots into open ground: out of shots, with the ways on.
    for (int k = 0; k < 4; ++k) {
        run.pointAt(openGround);
        run.release();
        run.runGameSeconds(1.6);
    }
    run.runGameSeconds(4.0);
    ASSERT_TRUE(shows("Canvas/BulletEnd/Panel/RestartButton"));
    EXPECT_TRUE(shows("Canvas/BulletEnd/Panel/HomeButton"));
    EXPECT_TRUE(shows("Canvas/BulletEnd/Panel/StagesButton"));
    run.tap("Canvas/BulletEnd/Panel/RestartButton");
    run.app().runFrame();
    ASSERT_EQ(run.level().playedStage(), 0);
    EXPECT_EQ(run.level().leftBullets(), 4);

    // A win: the badge, then the panel; the top bar's total already counts the new stars.
    test::useShots(*manager::instance->session, 1);
    run.level().checklevelcomplition();
    run.dropPieces(manager::instance->completionlevelcheckcount());
    EXPECT_TRUE(shows("Canvas/ImageVerte"));
    EXPECT_EQ(run.level().total_stars->text, "3");
    run.runGameSeconds(2.2);
    ASSERT_TRUE(shows("Canvas/LevelCompletionPanal/Panel/ReplayButton"));
    run.runGameSeconds(0.6);  // the panel takes taps once it has shown a moment

    // Replay plays stage 1 again; a second win and "Next stage" plays stage 2.
    run.tap("Canvas/LevelCompletionPanal/Panel/ReplayButton");
    run.app().runFrame();
    ASSERT_EQ(run.level().playedStage(), 0);
    test::useShots(*manager::instance->session, 2);
    run.level().checklevelcomplition();
    run.dropPieces(manager::instance->completionlevelcheckcount());
    run.runGameSeconds(2.8);
    run.tap("Canvas/LevelCompletionPanal/Panel/NextButton");
    run.app().runFrame();
    ASSERT_EQ(run.level().playedStage(), 1);
    EXPECT_EQ(run.level().total_stars->text, "3");  // the replay's two stars do not lower the best

    // Much later: every stage open, the list brings the last one into view.
    run.store().setInt(Constantes::CURRENT_LEVEL, HandleStages::stageCount - 1);
    run.tap("Canvas/TopBar/SettingsButton");
    run.tap("Canvas/Settingpanal/Panel/StagesButton");
    run.app().runFrame();
    ASSERT_EQ(sceneNow(run), "LevelsScene");
    tapStageCell(run, HandleStages::stageCount - 1);
    ASSERT_EQ(sceneNow(run), "MainScene");
    ASSERT_EQ(run.level().playedStage(), HandleStages::stageCount - 1);
    test::useShots(*manager::instance->session, 1);
    run.level().checklevelcomplition();
    run.dropPieces(manager::instance->completionlevelcheckcount());
    run.runGameSeconds(2.2);
    ASSERT_TRUE(shows("Canvas/GameFinished/Panel/StagesButton"));
    run.runGameSeconds(0.6);  // the panel takes taps once it has shown a moment
    EXPECT_FALSE(shows("Canvas/LevelCompletionPanal"));
    EXPECT_EQ(run.level().finishedStars->text, "6");
    run.tap("Canvas/GameFinished/Panel/StagesButton");
    run.app().runFrame();
    EXPECT_EQ(sceneNow(run), "LevelsScene");
}
