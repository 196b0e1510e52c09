// The home screen's controls, tapped as a player would: play starts the furthest unlocked stage,
// and the stage list and the policy both lead back home.
#include <gtest/gtest.h>

#include "progress/Constantes.h"
#include "support/MenuRun.h"

using namespace topple;

TEST(HomeScreenTest, PlayStartsTheFurthestUnlockedStage) {
    test::MenuRun run("HomeSene", {{std::string(Constantes::CURRENT_LEVEL), 7}});
    run.tap("Canvas/PlayButton");
    EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL, -1), 7);
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"HomeSene", "MainScene"}));
}

TEST(HomeScreenTest, TheStageListAndThePolicyLeadBackHome) {
    for (const auto& [control, scene] :
         {std::pair{"Canvas/StagesButton", "LevelsScene"}, std::pair{"Canvas/PolicyButton", "PolicyScene"}}) {
        SCOPED_TRACE(control);
        Constantes::FROM_HOME = false;  // as a visit to the list from the level scene leaves it
        test::MenuRun run("HomeSene");
        run.tap(control);
        ASSERT_EQ(run.scenes().back(), scene);
        run.tap("Canvas/TopBar/BackButton");
        EXPECT_EQ(run.scenes(), (std::vector<std::string>{"HomeSene", scene, "HomeSene"}));
        EXPECT_FALSE(run.store().hasKey(Constantes::PLAY_LEVEL));
    }
}
