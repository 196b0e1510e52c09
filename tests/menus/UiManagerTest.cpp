// The home screen played headless as a player meets it: the way into play, the games service's
// sign-in and its two controls, the service's screens, and what reaches the games service.
#include <gtest/gtest.h>

#include "level/manager.h"
#include "menus/UiManager.h"
#include "platform/core/Log.h"
#include "platform/services/GamesService.h"
#include "platform/ui/Text.h"
#include "progress/Constantes.h"
#include "scenes/GameScenes.h"
#include "support/EnvVar.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::GamesService;
using topple::testing::EnvVar;

namespace {

// Looks the screen up afresh on each call, because a scene change replaces it: a reference taken
// before a load belongs to the earlier visit. Call it while the home scene is loaded, since the
// expectation records a failure but does not return early.
UiManager& home() {
    auto* ui = platform::SceneManager::findObjectOfType<UiManager>();
    EXPECT_TRUE(ui) << "not on the home screen";
    return *ui;
}
GamesService& games() {
    return GamesService::current();
}
bool controlsShown() {
    return home().bestScoreButton->activeSelf() && home().achievmentButton->activeSelf();
}
// Not the negation of controlsShown(): with one control active and the other not, both functions
// return false. Tests therefore expect one of the two to be true, which also pins that the
// controls change together.
bool controlsHidden() {
    return !home().bestScoreButton->activeSelf() && !home().achievmentButton->activeSelf();
}
// A missing object records a failure and yields an empty string, while an object without a Text
// yields the empty string silently. Either way a comparison with a non-empty text fails instead of
// crashing.
std::string textAt(const std::string& path) {
    const platform::GameObject* o = platform::SceneManager::find(path);
    EXPECT_TRUE(o) << path;
    const auto* t = o ? o->getComponent<platform::Text>() : nullptr;
    return t ? t->text : "";
}
// Reports of other kinds share the list, so each comparison adds 1 for a score and 0 for anything
// else.
int scoreReports() {
    int n = 0;
    for (const auto& r : games().reports()) n += r.kind == GamesService::Report::Kind::Score;
    return n;
}

}  // namespace

TEST(UiManagerTest, PlayOpensTheLevelOnTheFurthestUnlockedStageThroughTheStageList) {
    struct Case {
        std::map<std::string, int> prefs;
        int stage;
    };
    // A fresh install goes through boot, which unlocks the stage numbered 1 (index 0).
    for (const auto& c : {Case{{}, 0}, Case{{{std::string(Constantes::CURRENT_LEVEL), 7}}, 7}}) {
        SCOPED_TRACE(c.stage);
        test::MenuRun run(bootSceneName, c.prefs);
        // Cleared so that the true expected at the end can come only from the path through the
        // stage list, not from the value the run began with.
        Constantes::FROM_HOME = false;
        run.app().runFrame();  // boot's load of the home screen
        run.tap("Canvas/PlayButton");
        run.app().runFrame();  // the level scene starts
        EXPECT_EQ(run.scenes(),
                  (std::vector<std::string>{bootSceneName, "HomeSene", "LevelsScene", "MainScene"}));
        // The fallback of -1 tells a key that was not written from stage index 0, which the fresh
        // install expects.
        EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL, -1), c.stage);
        ASSERT_TRUE(manager::instance);
        EXPECT_EQ(manager::instance->stageIndex(), c.stage);
        EXPECT_TRUE(Constantes::FROM_HOME);  // left as the stage list set it
    }
}

TEST(UiManagerTest, TheStageListAndThePolicyLeadBackHome) {
    for (const auto& [control, scene] :
         {std::pair{"Canvas/StagesButton", "LevelsScene"}, std::pair{"Canvas/PolicyButton", "PolicyScene"}}) {
        SCOPED_TRACE(control);
        test::MenuRun run("HomeSene");
        // With false left in place the list's back control would lead to the level scene, so the
        // return home shows that the stages control sets the flag again.
        Constantes::FROM_HOME = false;  // as a visit to the list from the level scene leaves it
        run.tap(control);
        ASSERT_EQ(run.scenes().back(), scene);
        run.tap("Canvas/TopBar/BackButton");
        EXPECT_EQ(run.scenes(), (std::vector<std::string>{"HomeSene", scene, "HomeSene"}));
        // Looking at the list or the policy chooses no stage, so nothing may be stored for the
        // level scene to open.
        EXPECT_FALSE(run.store().hasKey(Constantes::PLAY_LEVEL));
    }
}

TEST(UiManagerTest, PlaytheGameStartsAStageUpToTheFurthestUnlockedAndIgnoresOneBeyond) {
    // The save's furthest stage is index 3, so 3 is the last index accepted and 4 the first
    // refused; the refused one leaves the cover, the stored stage and the scene as they were.
    for (const int no : {3, 4}) {
        SCOPED_TRACE(no);
        test::MenuRun run("HomeSene", {{std::string(Constantes::CURRENT_LEVEL), 3}});
        UiManager& ui = home();
        ui.PlaytheGame(no);
        const bool plays = no == 3;
        // Checked before any further frame runs: the loading cover appears within the call itself,
        // while the home scene and the reference to it are still there.
        EXPECT_EQ(ui.loading->activeSelf(), plays);
        EXPECT_EQ(run.store().hasKey(Constantes::PLAY_LEVEL), plays);
        run.app().runFrames(2);  // the load, then the level scene's start
        EXPECT_EQ(run.scenes().back(), plays ? "MainScene" : "HomeSene");
        if (plays) {
            ASSERT_TRUE(manager::instance);
            EXPECT_EQ(manager::instance->stageIndex(), 3);
        }
    }
}

TEST(UiManagerTest, ASignInShowsTheControlsAFewFramesLaterAndASecondVisitShowsThemAtOnce) {
    EnvVar name("TOPPLE_PLAYER_NAME", "Ada");
    test::MenuRun run("HomeSene");  // the home screen has started and asked, in frame 1
    EXPECT_TRUE(controlsHidden());
    EXPECT_EQ(games().signInRequests(), 1);
    const int latency = games().settings().latencyFrames;
    // The request went out in frame 1, so the answer is due latency frames later. With a latency
    // of 3, frames 2 and 3 still show nothing and frame 4 brings the controls.
    run.app().runFrames(latency - 1);
    EXPECT_TRUE(controlsHidden()) << "the answer comes in a later frame";
    EXPECT_FALSE(Constantes::isConnectedToGamesService);
    run.app().runFrame();
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(Constantes::isConnectedToGamesService);
    EXPECT_EQ(textAt("ServiceNotice/Bar/Text"), "Signed in as Ada");
    run.app().runRealSeconds(2.1);
    EXPECT_FALSE(platform::SceneManager::find("ServiceNotice")) << "the notice goes after about two seconds";

    run.tap("Canvas/PolicyButton");
    run.tap("Canvas/TopBar/BackButton");
    ASSERT_EQ(run.scenes().back(), "HomeSene");
    run.app().runFrame();  // the home screen starts
    EXPECT_TRUE(controlsShown()) << "shown on the first frame of the second visit";
    // Long enough for a second request to have been sent and answered, so the counts of one show
    // that the second visit did not ask again.
    run.app().runFrames(latency + 5);
    EXPECT_EQ(games().signInRequests(), 1);
    EXPECT_EQ(games().signInReplies().size(), 1u);
}

TEST(UiManagerTest, AnAnswerAfterThePlayerHasLeftSetsTheFlagAndTheNextVisitShowsTheControls) {
    test::MenuRun run("HomeSene");
    run.tap("Canvas/PlayButton");  // before the sign-in is answered
    ASSERT_EQ(run.scenes().back(), "MainScene");
    run.app().runFrames(games().settings().latencyFrames + 2);
    EXPECT_TRUE(Constantes::isConnectedToGamesService);
    // No home screen exists when the answer arrives, so the flag has to be set without one; the
    // next visit then reads it.
    EXPECT_FALSE(platform::SceneManager::findObjectOfType<UiManager>());
    platform::SceneManager::loadScene("HomeSene");
    run.app().runFrames(2);
    EXPECT_TRUE(controlsShown());
    EXPECT_EQ(games().signInRequests(), 1);
}

TEST(UiManagerTest, TheSignInDecidesTheControlsAndTheScoreButAchievementsAreAlwaysKept) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "sign-in fails" : "sign-in succeeds");
        // Declared before the run so that the setting is in place when the service starts, and
        // outlives the run because locals are destroyed in reverse order.
        EnvVar signIn("TOPPLE_SIGN_IN", fails ? "fail" : nullptr);
        test::MenuRun run(bootSceneName);
        run.app().runFrames(games().settings().latencyFrames + 5);
        EXPECT_EQ(controlsShown(), !fails);
        EXPECT_EQ(controlsHidden(), fails);
        EXPECT_EQ(Constantes::isConnectedToGamesService, !fails);
        EXPECT_EQ(games().isAuthenticated(), !fails);

        run.tap("Canvas/PlayButton");
        ASSERT_EQ(run.scenes().back(), "MainScene");
        run.app().runFrame();  // the level scene starts
        run.completeStage(1);
        ASSERT_TRUE(manager::instance->isComplete());
        // One building down, one three-star stage, three stars in all: progress kept either way.
        bool kept = false;
        // Other achievements may be in the list too, so any single match is enough. One building
        // out of a hundred is 1.0 percent.
        for (const auto& a : games().achievements())
            kept |= a.id == Constantes::id_destruction_100_android && a.percent == 1.0;
        EXPECT_TRUE(kept);
        EXPECT_EQ(scoreReports(), fails ? 0 : 1);
        EXPECT_EQ(games().scores().empty(), fails);

        // Back home, a failed sign-in is asked again; a successful one is not.
        platform::SceneManager::loadScene("HomeSene");
        run.app().runFrames(2);
        // The count rises when the request is made, so there is no need to wait for the second
        // answer.
        EXPECT_EQ(games().signInRequests(), fails ? 2 : 1);
    }
}

TEST(UiManagerTest, AuthenticateUserIosSignsInThroughTheSocialInterfaceOnlyWhenSignedOut) {
    EnvVar signIn("TOPPLE_SIGN_IN", "fail");
    test::MenuRun run("HomeSene");
    const int latency = games().settings().latencyFrames;
    run.app().runFrames(latency + 1);
    ASSERT_TRUE(controlsHidden());
    // Changed on the running service, so the next request succeeds within the same run and the
    // first failure stays in the count.
    games().settings().signInFails = false;
    ASSERT_TRUE(home().callMethod("AuthenticateUserIos"));
    run.app().runFrames(latency);
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(Constantes::isConnectedToGamesService);
    // One request from the home screen's own start, which failed, and one from the call above.
    EXPECT_EQ(games().signInRequests(), 2);
    ASSERT_TRUE(home().callMethod("AuthenticateUserIos"));  // signed in: nothing more is asked
    run.app().runFrames(latency + 1);
    EXPECT_EQ(games().signInRequests(), 2);
}

TEST(UiManagerTest, TheServiceScreensShowAchievementsAndTheLeaderboardAndCloseOnTheirControl) {
    EnvVar name("TOPPLE_PLAYER_NAME", "Ada");
    test::MenuRun run("HomeSene");
    // Signed out: the ranking is still asked for, and the screen says what is missing.
    platform::Log::clear();
    // The run has played just its opening frame, so the sign-in is still unanswered here.
    home().showRanking();
    bool logged = false;
    for (const auto& line : platform::Log::lines()) logged |= line.text == "showRanking";
    EXPECT_TRUE(logged);
    run.app().runFrame();
    EXPECT_EQ(textAt("LeaderboardScreen/Panel/Title"), "Total stars");
    EXPECT_EQ(textAt("LeaderboardScreen/Panel/Row1/Detail"), "Sign in to take part");
    run.tap("Canvas/PlayButton");  // under the screen: the backdrop keeps it from the home screen
    EXPECT_EQ(run.scenes().back(), "HomeSene");
    run.tap("LeaderboardScreen/Panel/CloseButton");
    EXPECT_FALSE(platform::SceneManager::find("LeaderboardScreen"));

    run.app().runFrames(games().settings().latencyFrames);
    ASSERT_TRUE(controlsShown());
    // Progress is written to the store first, because the checks take their figures from there: 37
    // buildings read as 37 % of a hundred and 3.7 % of a thousand.
    run.store().setInt(Constantes::DESTRUCTION, 37);
    Constantes::checkNewAchievmenentsDestruction();
    run.store().setInt(Constantes::LAST_BULLET, 5);
    Constantes::checkNewAchievmenentsLastBullets();
    Constantes::isConnectedToGamesService = true;
    Constantes::reportScoreUser(57);

    run.tap("Canvas/AchievementsButton");
    EXPECT_EQ(textAt("AchievementsScreen/Panel/Title"), "Achievements");
    struct Row {
        int row;
        std::string title, status;
    };
    for (const auto& r :
         {Row{1, "Sure shot", "Unlocked"}, Row{2, "Nerves of steel", "0 %"}, Row{3, "Wrecker", "37 %"},
          Row{4, "Demolition crew", "3.7 %"}, Row{5, "City planner", "1.9 %"}, Row{6, "Rising star", "0 %"},
          Row{9, "Stargazer", "0 %"}}) {
        const std::string row = "AchievementsScreen/Panel/Row" + std::to_string(r.row);
        EXPECT_EQ(textAt(row + "/Title"), r.title);
        // Compared by its beginning, so a status may carry more text after the figure; the full
        // text is printed on a failure.
        EXPECT_TRUE(textAt(row + "/Status").starts_with(r.status)) << textAt(row + "/Status");
    }
    // Row 9 present and row 10 absent together fix the length of the list at nine.
    EXPECT_TRUE(platform::SceneManager::find("AchievementsScreen/Panel/Row9"));
    EXPECT_FALSE(platform::SceneManager::find("AchievementsScreen/Panel/Row10"));
    run.tap("AchievementsScreen/Panel/CloseButton");
    EXPECT_FALSE(platform::SceneManager::find("AchievementsScreen"));

    run.tap("Canvas/LeaderboardButton");
    EXPECT_EQ(textAt("LeaderboardScreen/Panel/Row1/Status"), "57");
    // The text after "reached " is left unchecked, as this test does not set it.
    EXPECT_TRUE(textAt("LeaderboardScreen/Panel/Row1/Detail").starts_with("Ada, reached "));
    run.tap("LeaderboardScreen/Panel/CloseButton");
    // Unlike the leaderboard control, which opens the board with its scores, this opens the list
    // of boards, where the same board's name is a row instead of the title.
    home().BestScore();
    run.app().runFrame();
    EXPECT_EQ(textAt("LeaderboardScreen/Panel/Title"), "Leaderboards");
    EXPECT_EQ(textAt("LeaderboardScreen/Panel/Row1/Title"), "Total stars");
}
