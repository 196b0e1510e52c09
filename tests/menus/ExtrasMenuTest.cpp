// The way to the extra launchers and back, tapped through the pointer as a player would.
#include <gtest/gtest.h>

#include "support/MenuRun.h"

using topple::test::MenuRun;

TEST(ExtrasMenuTest, BothLaunchersAreReachedFromHomeAndLeadBack) {
    struct Case {
        const char* entry;  // on the extras list
        const char* scene;
        const char* back;   // in the launcher's scene
        const char* lands;  // where that control leads
    };
    const Case cases[] = {
        {"Canvas/RangeButton", "RangeScene", "Canvas/HomeButton", "HomeSene"},
        {"Canvas/RangeButton", "RangeScene", "Canvas/ExtrasButton", "ExtrasScene"},
        {"Canvas/CupButton", "CupScene", "Canvas/HomeButton", "HomeSene"},  // the ball's goToMain
        {"Canvas/CupButton", "CupScene", "Canvas/ExtrasButton", "ExtrasScene"},
    };
    for (const Case& c : cases) {
        MenuRun run("HomeSene");
        run.tap("Canvas/ExtrasButton");
        run.app().runFrame();
        ASSERT_EQ(run.scenes().back(), "ExtrasScene");
        run.tap(c.entry);
        run.app().runFrame();
        ASSERT_EQ(run.scenes().back(), c.scene);
        run.tap(c.back);
        run.app().runFrame();
        EXPECT_EQ(run.scenes().back(), c.lands) << c.scene << " " << c.back;
    }
    MenuRun run("ExtrasScene");
    run.tap("Canvas/BackButton");
    run.app().runFrame();
    EXPECT_EQ(run.scenes().back(), "HomeSene");
}
