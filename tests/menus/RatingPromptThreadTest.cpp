// The rating prompt of the home screen, headless: when it starts, once per run, the dialogue the
// store shows and keeps, and a request that fails in silence. The review flow's operations finish
// on the service worker thread, so these run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include "menus/UiManager.h"
#include "platform/core/Log.h"
#include "platform/services/GamesService.h"
#include "progress/Constantes.h"
#include "scenes/GameScenes.h"
#include "support/EnvVar.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::GamesService;
using topple::testing::EnvVar;

namespace {
const GamesService::ReviewActivity& review() {
    return GamesService::current().reviewActivity();
}
bool dialogueShown() {
    return platform::SceneManager::find("RatingDialogue") != nullptr;
}
// Frames enough for a request and a launch to be answered.
int flowFrames() {
    return 2 * GamesService::current().settings().latencyFrames + 2;
}
const std::string level(Constantes::CURRENT_LEVEL), launches(Constantes::NUMBER_LAUNCH);
}  // namespace

TEST(RatingPromptThreadTest, ThePromptStartsFromTheSixthLaunchOnAndOncePerRun) {
    struct Case {
        const char* what;
        std::map<std::string, int> prefs;  // before boot counts this launch
        int requests;
    };
    for (const auto& c :
         {Case{"first launch, no count", {}, 0}, Case{"fifth launch", {{level, 0}, {launches, 3}}, 0},
          Case{"sixth launch", {{level, 0}, {launches, 4}}, 1}}) {
        SCOPED_TRACE(c.what);
        test::MenuRun run(bootSceneName, c.prefs);
        run.app().runFrames(flowFrames());
        EXPECT_EQ(review().requests, c.requests);
        EXPECT_EQ(dialogueShown(), c.requests == 1);
        if (!c.requests) continue;
        run.tap("RatingDialogue/Panel/NotNow");
        EXPECT_FALSE(dialogueShown());
        EXPECT_FALSE(GamesService::current().rating());
        // A second visit home in the same run asks nothing.
        run.tap("Canvas/PolicyButton");
        run.tap("Canvas/TopBar/BackButton");
        run.app().runFrames(flowFrames());
        EXPECT_EQ(review().requests, 1);
        EXPECT_FALSE(dialogueShown());
    }
}

TEST(RatingPromptThreadTest, ARatingIsKeptAndTheStoreShowsTheDialogueNoMore) {
    test::TempDir dir;
    {
        test::MenuRun run("HomeSene", {{launches, 5}}, dir.path());
        run.app().runFrames(flowFrames());
        ASSERT_TRUE(dialogueShown());
        run.tap("RatingDialogue/Panel/Star4");
        EXPECT_FALSE(dialogueShown());
        EXPECT_EQ(GamesService::current().rating(), 4);
        // The Rate control asks again whatever ran before; the store, having a rating, shows nothing.
        run.tap("Canvas/RateButton");
        run.app().runFrames(flowFrames());
        EXPECT_EQ(review().requests, 2);
        EXPECT_EQ(review().launches, 2);
        EXPECT_EQ(review().dialoguesShown, 1);
        EXPECT_FALSE(dialogueShown());
        EXPECT_EQ(run.app().scheduler().routineCount(), 0u) << "both routines have ended";
    }
    test::MenuRun later("HomeSene", {{launches, 6}}, dir.path());
    later.app().runFrames(flowFrames());
    EXPECT_EQ(review().requests, 1);
    EXPECT_EQ(review().dialoguesShown, 0);
    EXPECT_EQ(GamesService::current().rating(), 4);
}

TEST(RatingPromptThreadTest, AFailedRequestEndsTheRoutineWithNothingShownOrLogged) {
    EnvVar fail("TOPPLE_REVIEW", "fail");
    platform::Log::clear();
    test::MenuRun run("HomeSene", {{launches, 5}});
    run.app().runFrames(flowFrames());
    EXPECT_EQ(review().requests, 1);
    EXPECT_EQ(review().failedRequests, 1);
    EXPECT_EQ(review().launches, 0);
    EXPECT_FALSE(dialogueShown());
    EXPECT_EQ(run.app().scheduler().routineCount(), 0u);
    for (const auto& line : platform::Log::lines())
        EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
}
