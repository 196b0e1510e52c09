// The rating prompt of the home screen, headless: when it starts (a sixth launch, a stage won),
// once per run, the dialogue the store shows, keeps and thanks for, and a request that fails in
// silence. The review flow's operations finish
// on the service worker thread, so these run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include "menus/UiManager.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"
#include "platform/services/GamesService.h"
#include "platform/ui/Image.h"
#include "platform/ui/UISystem.h"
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

// The dialogue's line under its title, as the report lists it.
std::string question() {
    const nlohmann::json ui = platform::UISystem::layoutReport();
    for (const auto& t : ui["texts"])
        if (t["path"].get<std::string>() == "RatingDialogue/Panel/Question")
            return t["text"].get<std::string>();
    return "";
}
std::string title() {
    const nlohmann::json ui = platform::UISystem::layoutReport();
    for (const auto& t : ui["texts"])
        if (t["path"].get<std::string>() == "RatingDialogue/Panel/Title") return t["text"].get<std::string>();
    return "";
}

// Wins stage 1 and goes home through the completion panel, as a player would.
void winAndGoHome(test::MenuRun& run) {
    run.completeStage(1);
    while (!platform::SceneManager::find("Canvas/LevelCompletionPanal")) run.app().runFrame();
    for (int k = 0; k < 40; ++k) run.app().runFrame();  // the panel takes taps after its first moment
    run.tap("Canvas/LevelCompletionPanal/Panel/HomeButton");
    run.app().runFrame();
}

TEST(RatingPromptThreadTest, ThePromptWaitsForTheSixthLaunchAndAStageWonAndComesOncePerRun) {
    struct Case {
        const char* what;
        const char* scene;
        std::map<std::string, int> prefs;  // the launch count as the run finds it
        bool win;                          // a stage won before the home screen opens
        int requests;
    };
    for (const auto& c :
         {Case{"first launch", bootSceneName, {}, false, 0},
          Case{"fifth launch, a stage won", "MainScene", {{level, 0}, {launches, 4}}, true, 0},
          Case{"sixth launch, nothing played", bootSceneName, {{level, 0}, {launches, 4}}, false, 0},
          Case{"sixth launch, a stage won", "MainScene", {{level, 0}, {launches, 5}}, true, 1}}) {
        SCOPED_TRACE(c.what);
        test::MenuRun run(c.scene, c.prefs);
        if (c.win) winAndGoHome(run);
        ASSERT_EQ(run.scenes().back(), "HomeSene");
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

TEST(RatingPromptThreadTest, TheStarsFillUnderThePointerAndStartEmpty) {
    test::MenuRun run("HomeSene");
    run.tap("Canvas/RateButton");
    run.app().runFrames(flowFrames());
    ASSERT_TRUE(dialogueShown());
    auto filled = [] {
        int n = 0;
        for (int k = 1; k <= 5; ++k) {
            const auto* star = platform::SceneManager::find("RatingDialogue/Panel/Star" + std::to_string(k));
            n += star->getComponent<platform::Image>()->color.b < 0.5f;  // gold, not the empty grey
        }
        return n;
    };
    EXPECT_EQ(filled(), 0);
    auto& input = *run.app().system<platform::InputSystem>();
    for (int k : {3, 5, 1}) {
        const platform::Rect r = test::MenuRun::screenRect(
            *platform::SceneManager::find("RatingDialogue/Panel/Star" + std::to_string(k)));
        input.pushPointer(r.x + r.width / 2, r.y + r.height / 2);
        run.app().runFrame();
        EXPECT_EQ(filled(), k) << "over star " << k;
    }
    input.pushPointer(5, 5);
    run.app().runFrame();
    EXPECT_EQ(filled(), 0);
    EXPECT_FALSE(GamesService::current().rating()) << "a preview is no rating";
}

TEST(RatingPromptThreadTest, ARatingIsKeptThankedShownOnRateAndChangeable) {
    test::TempDir dir;
    {
        test::MenuRun run("HomeSene", {}, dir.path());
        struct Step {
            const char* star;  // tapped; the dialogue opened by Rate first
            int stored;
            const char* before;  // the line as Rate opens it
            const char* after;   // the line after the tap
        };
        for (const Step s :
             {Step{"Star4", 4, "Tap a star to rate it.", "You rated Topple 4 stars."},
              Step{"Star1", 1, "You rated 4 stars. Tap a star to change it.", "You rated Topple 1 star."}}) {
            SCOPED_TRACE(s.star);
            run.tap("Canvas/RateButton");
            run.app().runFrames(flowFrames());
            ASSERT_TRUE(dialogueShown());
            EXPECT_EQ(question(), s.before);
            run.tap(std::string("RatingDialogue/Panel/") + s.star);
            EXPECT_EQ(GamesService::current().rating(), s.stored);
            ASSERT_TRUE(dialogueShown()) << "the choice is answered, not met with silence";
            EXPECT_EQ(title(), "Thank you!");
            EXPECT_EQ(question(), s.after);
            run.tap("RatingDialogue/Panel/CloseButton");
            EXPECT_FALSE(dialogueShown());
        }
        EXPECT_EQ(review().dialoguesShown, 2);
        run.app().runFrames(flowFrames());
        EXPECT_EQ(run.app().scheduler().routineCount(), 0u) << "both routines have ended";
    }
    // The game's own prompt, in a later run after a win, finds the rating and shows nothing.
    test::MenuRun later("PolicyScene", {{launches, 6}}, dir.path());
    UiManager::stageWonThisRun = true;
    later.tap("Canvas/TopBar/BackButton");
    later.app().runFrames(flowFrames());
    EXPECT_EQ(review().requests, 1);
    EXPECT_EQ(review().dialoguesShown, 0);
    EXPECT_EQ(GamesService::current().rating(), 1);
}

}  // namespace

TEST(RatingPromptThreadTest, AFailedRequestEndsTheRoutineWithNothingShownOrLogged) {
    EnvVar fail("TOPPLE_REVIEW", "fail");
    platform::Log::clear();
    test::MenuRun run("HomeSene", {{launches, 5}});
    run.tap("Canvas/RateButton");
    run.app().runFrames(flowFrames());
    EXPECT_EQ(review().requests, 1);
    EXPECT_EQ(review().failedRequests, 1);
    EXPECT_EQ(review().launches, 0);
    EXPECT_FALSE(dialogueShown());
    EXPECT_EQ(run.app().scheduler().routineCount(), 0u);
    for (const auto& line : platform::Log::lines())
        EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
}
