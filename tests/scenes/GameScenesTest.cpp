// The game's scenes as the engine loads them by name: each has its own look, so a menu opened
// after a stage shows the menu's sky, not the stage's haze.
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>

#include "platform/core/SceneManager.h"
#include "platform/render/RenderSettings.h"
#include "support/LevelRun.h"

using namespace platform;

TEST(GameScenes, MenusAfterAStageShowTheirOwnSkyNotTheStages) {
    topple::test::LevelRun run(0);
    const RenderSettings defaults;
    const RenderSettings stage = RenderSettings::current();
    ASSERT_NE(stage.fogStart, defaults.fogStart) << "the stage no longer sets its own haze";

    for (const char* menu : {"LevelsScene", "HomeSene", "PolicyScene"}) {
        SCOPED_TRACE(menu);
        SceneManager::loadScene(menu);
        run.app().runFrame();
        ASSERT_EQ(run.app().activeScene().name(), menu);
        const RenderSettings& look = RenderSettings::current();
        EXPECT_EQ(look.fogStart, defaults.fogStart);
        EXPECT_EQ(look.fogDistance, defaults.fogDistance);
        EXPECT_EQ(look.ambientIntensity, defaults.ambientIntensity);
    }
    // And the stage, loaded again, has its haze back.
    SceneManager::loadScene("MainScene");
    run.app().runFrame();
    EXPECT_EQ(RenderSettings::current().fogStart, stage.fogStart);
}
