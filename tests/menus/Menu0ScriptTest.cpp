// The boot scene's script: a first launch marks the first stage unlocked without counting a
// launch; every later one counts; either way the home screen follows.
#include "menus/Menu0Script.h"

#include <gtest/gtest.h>

#include "progress/Constantes.h"
#include "scenes/GameScenes.h"
#include "support/MenuRun.h"

using topple::Constantes;

TEST(Menu0ScriptTest, AFirstLaunchUnlocksTheFirstStageAndLaterOnesAreCounted) {
    struct Case {
        const char* name;
        std::map<std::string, int> before;
        int currentLevel;
        bool counted;
        int launches;
    };
    const Case cases[] = {
        {"first launch", {}, 0, false, 0},
        {"second launch", {{std::string(Constantes::CURRENT_LEVEL), 0}}, 0, true, 1},
        {"a later launch keeps the progress",
         {{std::string(Constantes::CURRENT_LEVEL), 17}, {std::string(Constantes::NUMBER_LAUNCH), 5}},
         17,
         true,
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        topple::test::MenuRun run(topple::bootSceneName, c.before);
        run.app().runFrames(2);
        EXPECT_EQ(run.store().getInt(Constantes::CURRENT_LEVEL, -1), c.currentLevel);
        EXPECT_EQ(run.store().hasKey(Constantes::NUMBER_LAUNCH), c.counted);
        EXPECT_EQ(run.store().getInt(Constantes::NUMBER_LAUNCH, 0), c.launches);
        ASSERT_FALSE(run.scenes().empty());
        EXPECT_EQ(run.scenes().back(), "HomeSene");
    }
}
