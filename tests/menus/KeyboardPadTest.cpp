// Playing and finding one's way with the keyboard alone, or a controller alone: the focus order of
// the screens, the ring that shows which control Enter presses, and a stage aimed and won.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/planner/ShotPlanner.h"
#include "destruction/DifficultyCurve.h"
#include "level/manager.h"
#include "menus/MenuFocus.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/services/ServiceOverlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "shooting/KeyAim.h"
#include "support/LevelRun.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::Input;
using platform::Key;
using platform::SceneManager;
using platform::Vector2;

namespace {
std::vector<std::string> order() {
    std::vector<std::string> paths;
    for (platform::Button* b : MenuFocus::reachable()) paths.push_back(b->gameObject().path());
    return paths;
}

void tapKey(platform::Application& app, Key key) {
    auto& input = *app.system<platform::InputSystem>();
    input.pushKey(key, true);
    app.runFrame();
    input.pushKey(key, false);
    app.runFrame();
}
}  // namespace

TEST(KeyboardPadTest, TheHomeScreenIsWalkedInReadingOrderAndTheQuestionKeepsTheFocusToItself) {
    test::MenuRun run("HomeSene");
    // The banner is a control too, on top of everything, so it comes last. Once signed in, the games
    // service's two controls are put away again: the walk below is the screen's own.
    for (int i = 0; i < 300; ++i) run.app().runFrame();
    for (const char* service : {"Canvas/LeaderboardButton", "Canvas/AchievementsButton"})
        if (auto* o = SceneManager::find(service)) o->setActive(false);
    EXPECT_EQ(order(),
              (std::vector<std::string>{"Canvas/PlayButton", "Canvas/StagesButton", "Canvas/ExtrasButton",
                                        "Canvas/SettingsButton", "Canvas/QuitButton", "Canvas/PolicyButton",
                                        "Canvas/RateButton", "AdService/Banner"}));
    MenuFocus& focus = *MenuFocus::current();
    EXPECT_FALSE(focus.ringShown());
    const struct {
        Key key;
        const char* focused;
    } walk[] = {
        {Key::DownArrow, "Canvas/PlayButton"},  // the first press shows where the focus is
        {Key::DownArrow, "Canvas/StagesButton"}, {Key::PadDown, "Canvas/ExtrasButton"},
        {Key::DownArrow, "Canvas/PolicyButton"}, {Key::RightArrow, "Canvas/RateButton"},
        {Key::PadLeft, "Canvas/PolicyButton"},   {Key::LeftArrow, "Canvas/QuitButton"},
        {Key::UpArrow, "Canvas/ExtrasButton"},   {Key::RightArrow, "Canvas/SettingsButton"},
    };
    for (const auto& step : walk) {
        tapKey(run.app(), step.key);
        EXPECT_EQ(focus.focusedPath(), step.focused) << platform::keyName(step.key);
    }
    EXPECT_TRUE(focus.ringShown());
    // The pointer moving hides the ring; a key brings it back.
    run.app().system<platform::InputSystem>()->pushPointer(10, 10);
    run.app().runFrame();
    EXPECT_FALSE(focus.ringShown());

    tapKey(run.app(), Key::Escape);
    EXPECT_EQ(order(),
              (std::vector<std::string>{"Canvas/QuitQuestion/Panel/QuitButton",
                                        "Canvas/QuitQuestion/Panel/StayButton", "AdService/Banner"}));
    tapKey(run.app(), Key::RightArrow);
    tapKey(run.app(), Key::RightArrow);
    EXPECT_EQ(focus.focusedPath(), "Canvas/QuitQuestion/Panel/StayButton");
    EXPECT_TRUE(focus.ringShown());
    tapKey(run.app(), Key::PadA);
    EXPECT_EQ(SceneManager::find("Canvas/QuitQuestion"), nullptr);
    EXPECT_FALSE(run.app().quitRequested());
    // Enter presses the focused control.
    focus.move(1, 0);
    ASSERT_EQ(focus.focusedPath(), "Canvas/PlayButton");
    tapKey(run.app(), Key::DownArrow);
    tapKey(run.app(), Key::Return);
    run.app().runFrame();
    EXPECT_EQ(SceneManager::activeScene().name(), "LevelsScene");
}

TEST(KeyboardPadTest, TheStageListFollowsItsColumnsAndScrollsToKeepTheFocusInView) {
    test::MenuRun run("LevelsScene");
    for (int i = 0; i < 5; ++i) run.app().runFrame();
    MenuFocus& focus = *MenuFocus::current();
    const std::vector<std::string> first = order();
    ASSERT_GE(first.size(), 6u);
    tapKey(run.app(), Key::RightArrow);
    const std::string start = focus.focusedPath();
    tapKey(run.app(), Key::RightArrow);
    const std::string next = focus.focusedPath();
    EXPECT_NE(start, next);
    // Down follows the column: four cells a row, so four steps right reach the same cell.
    tapKey(run.app(), Key::DownArrow);
    const std::string below = focus.focusedPath();
    focus.move(0, 1);
    EXPECT_EQ(focus.focusedPath(), next);
    for (int i = 0; i < 4; ++i) focus.move(1, 0);
    EXPECT_EQ(focus.focusedPath(), below);
    // Far down the list the focused cell is still inside the list's view.
    for (int i = 0; i < 40; ++i) tapKey(run.app(), Key::DownArrow);
    platform::Button* cell = focus.focused();
    ASSERT_TRUE(cell);
    auto* scroll = SceneManager::findObjectOfType<platform::ScrollRect>();
    const platform::Rect view = scroll->viewScreenRect(), r = cell->rectTransform()->screenRect();
    EXPECT_GE(r.y, view.y - 1);
    EXPECT_LE(r.y + r.height, view.y + view.height + 1);
    EXPECT_LT(scroll->verticalNormalizedPosition(), 1.0f);
}

namespace {
// Plays stage 0 to its end with the keys or the pad only, steering the aim onto the planner's
// choice as a player steers onto what they mean to hit. Returns the shots fired.
int playByHand(test::LevelRun& run, bool pad) {
    auto& input = run.input();
    ShotPlanner planner;
    planner.remember(run.level());
    const float blast = DifficultyCurve::forStage(0).blastRadius;
    int shots = 0;
    run.runGameSeconds(2.5);  // the stage card goes
    while (shots < 8 && !run.level().levelCompletionPanal->activeSelf() && run.session().shotsLeft() > 0) {
        const auto choice = planner.plan(run.level(), blast);
        if (!choice) break;
        const platform::Vector3 s = platform::Camera::main()->worldToScreenPoint(choice->target);
        auto* aim = SceneManager::findObjectOfType<KeyAim>();
        bool keysHeld[4] = {};
        for (int frame = 0; frame < 900; ++frame) {
            // The last shot's pieces may still be coming down: the stage can end while aiming.
            if (run.level().levelCompletionPanal->activeSelf()) return shots;
            const Vector2 at = aim->aimPoint();
            const Vector2 d{s.x - at.x, s.y - at.y};
            const bool placed = frame > 0 && std::abs(d.x) <= 6 && std::abs(d.y) <= 6;
            if (pad) {
                input.pushStick(placed ? 0 : std::clamp(d.x / 40, -1.0f, 1.0f),
                                placed ? 0 : std::clamp(d.y / 40, -1.0f, 1.0f));
            } else {
                const Key keys[4] = {Key::RightArrow, Key::LeftArrow, Key::UpArrow, Key::DownArrow};
                const bool want[4] = {d.x > 6, d.x<-6, d.y> 6, d.y < -6};
                for (int k = 0; k < 4; ++k) {
                    // Close by, taps: a held key would step past.
                    const bool hold = want[k] && (k < 2 ? std::abs(d.x) : std::abs(d.y)) > 12;
                    const bool on = hold || (want[k] && !keysHeld[k]);
                    if (on != keysHeld[k]) input.pushKey(keys[k], on);
                    keysHeld[k] = on;
                }
            }
            if (placed) break;
            run.app().runFrame();
        }
        for (Key k : {Key::RightArrow, Key::LeftArrow, Key::UpArrow, Key::DownArrow}) input.pushKey(k, false);
        run.app().runFrame();
        const int before = run.session().shotsLeft();
        tapKey(run.app(), pad ? Key::PadA : Key::Return);
        run.app().runFrame();
        EXPECT_EQ(run.session().shotsLeft(), before - 1) << "shot " << shots + 1 << " did not leave";
        ++shots;
        run.runGameSeconds(4.0);
    }
    return shots;
}
}  // namespace

TEST(KeyboardPadTest, AStageIsAimedAndWonByKeysAloneAndByThePadAlone) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "keys");
        test::LevelRun run(0);
        const int shots = playByHand(run, pad);
        EXPECT_GE(shots, 1);
        EXPECT_TRUE(run.level().levelCompletionPanal->activeSelf()) << "not won in " << shots << " shots";
        EXPECT_NE(Input::lastDevice(), Input::Device::Pointer);
        // The pointer itself was never touched, and the play is recorded as aims and releases.
        EXPECT_EQ(run.cannon().starcount(), shots);
    }
}

TEST(KeyboardPadTest, InputFilesScriptThePadAndRefuseWhatIsNoButtonOrStick) {
    std::string error;
    const auto ok = platform::InputScript::parse(
        "{\"frame\": 1, \"pad\": \"A\"}\n{\"frame\": 2, \"pad\": \"DPadUp\"}\n{\"frame\": 3, \"stick\": "
        "[0.5, -1]}\n"
        "{\"frame\": 4, \"key\": \"PageDown\"}\n{\"frame\": 5, \"pad\": \"start\"}\n",
        error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ((*ok)[0].key, Key::PadA);
    EXPECT_EQ((*ok)[1].key, Key::PadUp);
    EXPECT_EQ((*ok)[2].action, platform::InputScript::Action::Stick);
    EXPECT_EQ((*ok)[3].key, Key::PageDown);
    EXPECT_EQ((*ok)[4].key, Key::PadStart);
    for (const char* bad : {"{\"frame\": 1, \"pad\": \"Z\"}", "{\"frame\": 1, \"pad\": 3}",
                            "{\"frame\": 1, \"stick\": [2, 0]}", "{\"frame\": 1, \"stick\": [0]}"}) {
        EXPECT_FALSE(platform::InputScript::parse(bad, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

TEST(KeyboardPadTest, TheStageListMovesARowAWheelNotchAndItsKeysGoToTheEndsAndAPageAtATime) {
    test::MenuRun run("LevelsScene");
    for (int i = 0; i < 5; ++i) run.app().runFrame();
    auto* scroll = SceneManager::findObjectOfType<platform::ScrollRect>();
    ASSERT_TRUE(scroll);
    auto contentTop = [&] { return scroll->content->canvasRect().y; };
    scroll->setVerticalNormalizedPosition(1);
    run.app().runFrame();
    const float top = contentTop();
    const platform::Rect view = scroll->viewScreenRect();  // the wheel turns what lies under the pointer
    run.app().system<platform::InputSystem>()->pushPointer(view.x + view.width / 2, view.y + view.height / 2);
    run.app().runFrame();
    run.app().system<platform::InputSystem>()->pushScroll(0, -1);
    run.app().runFrame();
    run.app().runFrame();
    // One row of cells and the gap between rows.
    EXPECT_NEAR(contentTop() - top, 150, 1);

    tapKey(run.app(), Key::End);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-3);
    tapKey(run.app(), Key::Home);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-3);
    const float before = contentTop();
    tapKey(run.app(), Key::PageDown);
    const float page = scroll->viewRectTransform()->canvasRect().height;
    EXPECT_NEAR(contentTop() - before, page, 1);
    tapKey(run.app(), Key::PageUp);
    EXPECT_NEAR(contentTop(), before, 1);
}

TEST(KeyboardPadTest, ATapOnALockedStageShakesItsLockAndSaysWhichStageOpensIt) {
    test::MenuRun run("LevelsScene");
    for (int i = 0; i < 30; ++i) run.app().runFrame();
    EXPECT_EQ(SceneManager::find("Canvas/LockedNote"), nullptr);
    platform::Button* third = nullptr;  // stage index 2, locked on a fresh save
    for (platform::Button* b : SceneManager::activeScene().findObjectsOfType<platform::Button>())
        if (b->gameObject().name() == "2") third = b;
    ASSERT_TRUE(third);
    third->click();
    run.app().runFrame();
    const platform::GameObject* note = SceneManager::find("Canvas/LockedNote");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->getComponent<platform::Text>()->text, "Stage 3 opens once stage 2 is won");
    EXPECT_EQ(SceneManager::activeScene().name(), "LevelsScene");
}
