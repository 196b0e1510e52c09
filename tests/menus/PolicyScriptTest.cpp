// The privacy-policy screen leads back home from its back control.
#include <gtest/gtest.h>

#include "support/MenuRun.h"

TEST(PolicyScriptTest, BackOpensTheHomeScreen) {
    topple::test::MenuRun run("PolicyScene");
    run.tap("Canvas/TopBar/BackButton");
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"PolicyScene", "HomeSene"}));
}
