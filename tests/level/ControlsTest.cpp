// The level scene's controls as a player meets them: taps on controls, pause, out of shots,
// replay, the last stage, the goal on the bar, star totals, the sounds of a shot and the developer keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/HandleStages.h"
#include "destruction/ImpactRelay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::SceneManager;
using platform::Vector3;
using topple::test::LevelRun;

namespace {
// Open ground in front of stage 0's building.
const Vector3 groundTarget(0, 0, -127.9f);

// The answer is only whether find returns an object; the object's own active flag is not read
// here.
bool activeAt(const std::string& path) {
    return SceneManager::find(path) != nullptr;
}

// Uses EXPECT rather than ASSERT because a function that returns a value cannot use ASSERT. A
// missing object fails the test with its path and yields an empty string. An object without a Text
// also yields an empty string but fails nothing here, so the caller's comparison has to show it.
std::string textAt(const std::string& path) {
    platform::GameObject* o = SceneManager::find(path);
    EXPECT_TRUE(o) << path;
    auto* t = o ? o->getComponent<platform::Text>() : nullptr;
    return t ? t->text : "";
}

// Completes the running stage with `shots` counted as used, and waits for what follows.
void win(LevelRun& run, int shots) {
    // The shots are counted first because the stars depend on them: in the tests below one shot
    // earns three stars, two shots earn two and three shots earn one. The check is then started,
    // and the pieces it still needs are dropped before the wait.
    test::useShots(*manager::instance->session, shots);
    run.level().checklevelcomplition();
    run.dropPieces(manager::instance->completionlevelcheckcount());
    run.runGameSeconds(2.2);
    run.runGameSeconds(0.6);  // the panel takes taps once it has shown a moment
}

int clipsPlayed(const std::string& prefix) {
    const auto& played = platform::Application::current().system<platform::AudioSystem>()->played();
    // rfind with position 0 can only match at the very start, so this is a starts-with test:
    // "fire" also counts a clip whose name merely begins with "fire". The count covers all the
    // current application has in its played list, not just the latest shot.
    return static_cast<int>(std::count_if(played.begin(), played.end(),
                                          [&](const auto& s) { return s.clip.rfind(prefix, 0) == 0; }));
}
}  // namespace

TEST(ControlsTest, TapsOnControlsNeverFireWhileATapOnThePlayStillDoes) {
    LevelRun run(0);
    run.pointAt(groundTarget);
    run.tap("Canvas/TopBar/SettingsButton");
    EXPECT_TRUE(run.level().Settingpanal->activeSelf());
    run.tap("Canvas/Settingpanal/Panel/CloseButton");
    EXPECT_FALSE(run.level().Settingpanal->activeSelf());
    run.runGameSeconds(0.5);
    run.tap("Canvas/TopBar/Shots");  // not a button, but part of the display
    // starcount goes up by one when a ball is fired, as the end of this test shows. Zero here,
    // with all four of stage 0's shots left, means that none of the three taps reached the cannon.
    EXPECT_EQ(run.cannon().starcount(), 0);
    EXPECT_EQ(run.level().leftBullets(), 4);
    // A press that starts on a control and ends over the play is the control's too.
    run.input().pushPointer(300, 960);
    run.input().pushButton(true);
    // This frame lets the press be seen while the pointer is still over the control. Without it
    // the press and the move would arrive together, and the case of a press that starts on a
    // control would not be tested.
    run.app().runFrame();
    run.pointAt(groundTarget);
    run.input().pushButton(false);
    run.app().runFrame();
    EXPECT_EQ(run.cannon().starcount(), 0);
    // A fresh shot over open ground must still fire, so the press held back above has not left the
    // cannon blocked.
    run.pointAt(groundTarget);
    run.release();
    EXPECT_EQ(run.cannon().starcount(), 1);
}

TEST(ControlsTest, TheSettingsPanelHoldsTheGameUntilItCloses) {
    LevelRun run(0);
    run.pointAt(groundTarget);
    run.release();  // a ball in flight
    run.runGameSeconds(0.2);
    platform::GameObject* ball = nullptr;
    for (const auto& o : SceneManager::activeScene().objects())
        if (o->compareTag("ballhit") && o->activeSelf()) ball = o.get();
    ASSERT_NE(ball, nullptr);
    run.tap("Canvas/TopBar/SettingsButton");
    ASSERT_TRUE(run.level().paused());
    // This is a copy of the position, so the later comparisons are against where the ball was at
    // the pause and not against its live value.
    const Vector3 at = ball->transform().position();
    const double t = platform::Time::timeAsDouble();
    run.app().runRealSeconds(3.0);
    // Real time moves on by three seconds while game time must not move at all, hence the exact
    // comparison for both the clock and the ball.
    EXPECT_EQ(platform::Time::timeAsDouble(), t);
    EXPECT_EQ(ball->transform().position(), at);
    run.tap("Canvas/Settingpanal/Panel/CloseButton");
    // The level runs at 1.15 and not at 1, so closing the panel has to bring back that scale.
    EXPECT_FLOAT_EQ(platform::Time::timeScale(), 1.15f);
    run.runGameSeconds(0.2);
    EXPECT_NE(ball->transform().position(), at);
}

TEST(ControlsTest, LeavingThePauseThroughItsControlsLeavesTimeRunning) {
    struct Case {
        const char* control;
        const char* scene;
    };
    for (const Case& c : {Case{"RestartButton", "MainScene"}, Case{"StagesButton", "LevelsScene"},
                          Case{"HomeButton", "HomeSene"}}) {
        // Each control leaves the scene, so each case needs its own run. Stage 5 is used because a
        // restart that fell back to stage 0 would go unnoticed if the run had begun there.
        LevelRun run(5);
        run.tap("Canvas/TopBar/SettingsButton");
        run.tap(std::string("Canvas/Settingpanal/Panel/") + c.control);
        run.app().runFrame();
        EXPECT_EQ(run.app().loadedScenes().back(), c.scene) << c.control;
        // The time scale is global and outlives the scene. If a control left the scene without
        // ending the pause, the next scene would start frozen.
        EXPECT_FLOAT_EQ(platform::Time::timeScale(), 1.15f) << c.control;
        if (std::string(c.scene) == "MainScene") {
            EXPECT_EQ(run.level().playedStage(), 5);
        }
    }
}

TEST(ControlsTest, OutOfShotsTheWaysToTheStageListAndHomeAreThereBesideRestart) {
    struct Case {
        const char* control;
        const char* scene;
    };
    for (const Case& c : {Case{"RestartButton", "MainScene"}, Case{"StagesButton", "LevelsScene"},
                          Case{"HomeButton", "HomeSene"}}) {
        LevelRun run(0);
        // Four shots are the whole supply of stage 0. They go into open ground so that the stage
        // is not won on the way.
        for (int k = 0; k < 4; ++k) {
            run.pointAt(groundTarget);
            run.release();
            run.runGameSeconds(1.6);
        }
        // With the 1.6 seconds after the last shot, the panel has 5.6 game seconds to appear.
        run.runGameSeconds(4.0);
        ASSERT_TRUE(activeAt("Canvas/BulletEnd")) << c.control;
        run.tap(std::string("Canvas/BulletEnd/Panel/") + c.control);
        run.app().runFrame();
        EXPECT_EQ(run.app().loadedScenes().back(), c.scene) << c.control;
    }
}

TEST(ControlsTest, ReplayPlaysTheStageJustWonAndNextPlaysTheFollowingOne) {
    for (const auto& [control, stage] :
         std::vector<std::pair<std::string, int>>{{"ReplayButton", 7}, {"NextButton", 8}}) {
        LevelRun run(7);
        win(run, 1);
        ASSERT_TRUE(run.level().levelCompletionPanal->activeSelf());
        run.tap("Canvas/LevelCompletionPanal/Panel/" + control);
        run.app().runFrame();
        EXPECT_EQ(run.level().playedStage(), stage) << control;
        // The stored stage must agree with the one being played, since the level scene takes its
        // stage from this key.
        EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL), stage) << control;
    }
}

TEST(ControlsTest, TheLastStageEndsTheGameWithTheStarTotalAndTheWayToTheStageList) {
    LevelRun run(HandleStages::stageCount - 1);
    EXPECT_EQ(run.level().levelend->getComponent<platform::Text>()->text, "END");  // no stage 401
    // Two stars stored for stage 3 and three for the one-shot win below make the total of 5.
    run.store().setInt(Constantes::starsLevelKey(3), 2);
    win(run, 1);
    EXPECT_FALSE(run.level().levelCompletionPanal->activeSelf());
    ASSERT_TRUE(run.level().gameFinished->activeSelf());
    EXPECT_EQ(textAt("Canvas/GameFinished/Panel/TotalStars"), "5");
    run.tap("Canvas/GameFinished/Panel/StagesButton");
    run.app().runFrame();
    EXPECT_EQ(run.app().loadedScenes().back(), "LevelsScene");
}

TEST(ControlsTest, StarTotalsFollowWhatWasEarned) {
    LevelRun run(0);
    EXPECT_EQ(run.level().total_stars->text, "0");
    win(run, 2);  // two stars
    EXPECT_EQ(run.level().total_stars->text, "2");
    struct Shown {
        const char* scene;
        const char* label;
        const char* text;
    };
    // The home label's 1200 is three stars for each of the 400 stages.
    for (const Shown& s : {Shown{"LevelsScene", "Canvas/TopBar/TotalStars", "2"},
                           Shown{"HomeSene", "Canvas/StarTotal", "2 stars of 1200"}}) {
        SceneManager::loadScene(s.scene);
        run.app().runFrame();
        EXPECT_EQ(textAt(s.label), s.text) << s.scene;
    }
}

TEST(ControlsTest, TheBarSaysHowManyPiecesFellOfHowManyAndTheCardTheStarLimits) {
    LevelRun run(4);
    // The division drops the remainder, so the goal is rounded down: 33 pieces at a share of 50
    // would give 1650 / 100 = 16.
    const int goal =
        run.level().totalPieces() * manager::completionShare(*HandleStages::listStages()[4]) / 100;
    // With a goal of at least 2, the single piece dropped below cannot complete the stage.
    ASSERT_GE(goal, 2);
    EXPECT_EQ(run.level().goalLabel->text, "0 / " + std::to_string(goal));
    run.dropPieces(1);
    EXPECT_EQ(run.level().goalLabel->text, "1 / " + std::to_string(goal));
    EXPECT_EQ(textAt("Canvas/TopBar/Shots/Caption"), "SHOTS");
    const StageModel& stage = *HandleStages::listStages()[4];
    EXPECT_TRUE(run.level().stageCard->activeSelf());
    // Only the presence of the digits is checked, not their place or order in the card's text.
    EXPECT_NE(run.level().stageCardText->text.find(std::to_string(stage.treeStars)), std::string::npos);
    EXPECT_NE(run.level().stageCardText->text.find(std::to_string(stage.twoStars)), std::string::npos);
    run.runGameSeconds(4.0);
    EXPECT_FALSE(run.level().stageCard->activeSelf());
}

TEST(ControlsTest, AShotSoundsOnlyWhenTheBallHitsSomething) {
    LevelRun run(0);
    // High over the building, far to the right: a long flight through open air.
    run.pointAt(run.level().buildingParent->position() + Vector3(0, 30, 0));
    run.release();
    run.runGameSeconds(0.6);
    // This shows that the shot was fired and heard. Without it, the zero below could simply mean
    // that no ball was launched.
    EXPECT_EQ(clipsPlayed("fire"), 1);
    EXPECT_EQ(clipsPlayed("ballhit"), 0) << "a ball-hit sound while the ball is still in the air";
}

TEST(ControlsTest, DeveloperKeysActOnlyInDevelopmentRunsAndSayWhenOn) {
    // The same key press is made in both kinds of run, and the results are compared with the flag
    // itself. The player's run therefore proves that the key does nothing, and the development run
    // that it works.
    for (const bool development : {false, true}) {
        RunOptions options;
        options.development = development;
        LevelRun run(0, 1, options);
        auto* relay = SceneManager::findObjectOfType<ImpactRelay>();
        ASSERT_NE(relay, nullptr);
        run.input().pushKey("W", true);
        run.app().runFrame();
        run.input().pushKey("W", false);
        run.app().runFrame();
        const bool throwing = relay->ShootMode == ImpactRelay::Mode::ShootObjects;
        EXPECT_EQ(throwing, development);
        EXPECT_EQ(activeAt("Canvas/DevNotice"), development);
    }
}

TEST(ControlsTest, TheFrenchDebugLinesStayInTheLogAndOffAPlayersTerminal) {
    test::TempDir dir;
    for (const bool development : {false, true}) {
        const std::string err = (dir.path() / "stderr.txt").string();
        // The program runs as a process of its own because the test needs its real stderr, which
        // the shell sends to a file. That file is emptied on each pass, so lines from one run
        // cannot be found in the next.
        const std::string command = std::string(TOPPLE_BINARY) +
                                    " --headless --scene MainScene --frames 3 --data-dir " +
                                    dir.path().string() + (development ? " --dev" : "") + " --report " +
                                    (dir.path() / "report.json").string() + " 2>" + err + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(err);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(printed.find("Start debut") != std::string::npos, development) << printed;
        std::ifstream reportFile(dir.path() / "report.json");
        const std::string report((std::istreambuf_iterator<char>(reportFile)),
                                 std::istreambuf_iterator<char>());
        // Expected in both runs: the line is always logged, and only its printing depends on the
        // development flag.
        EXPECT_NE(report.find("Start debut"), std::string::npos);
    }
}

TEST(ControlsTest, StarsLightFromTheMiddleOnTheCompletionPanelAsInTheStageList) {
    LevelRun run(0);
    win(run, 3);  // one star
    const auto centreX = [](const platform::Transform& t) {
        const platform::Rect r = t.gameObject().getComponent<platform::RectTransform>()->screenRect();
        // The left edge plus half the width, so a rect at 100 that is 40 wide has its centre at
        // 120.
        return r.x + r.width / 2;
    };
    platform::Transform& stars = run.level().Starparent->transform();
    // Child 0 is the one lit for a single star, so it must be the star that sits in the middle of
    // the row, whatever the order on screen.
    ASSERT_TRUE(stars.child(0)->gameObject().activeSelf());
    EXPECT_FALSE(stars.child(1)->gameObject().activeSelf());
    EXPECT_NEAR(centreX(*stars.child(0)), centreX(stars), 1.0f);
}
