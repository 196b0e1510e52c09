// Escape on every screen, as a player presses it: what lies on top closes first, then the screen
// goes back; on the home screen the game asks before it quits, and a quit ends the run cleanly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "level/manager.h"
#include "menus/UiManager.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/services/ServiceOverlay.h"
#include "progress/Constantes.h"
#include "support/MenuRun.h"
#include "support/RunProgram.h"

using namespace topple;
using platform::Key;
using platform::SceneManager;
using topple::test::MenuRun;

namespace {
// Key down and key up go out in separate frames, so the game sees one whole press and the key is
// free again for the next call. Two calls in a row therefore count as two presses.
void pressEscape(MenuRun& run) {
    auto& input = *run.app().system<platform::InputSystem>();
    input.pushKey(Key::Escape, true);
    run.app().runFrame();
    input.pushKey(Key::Escape, false);
    run.app().runFrame();
    run.app().runFrame();  // a scene asked for loads at the frame's end
}

// Tells only whether an object answers to the path. It reads no active flag, so the pause test
// below asks the panel's activeSelf instead.
bool shown(const std::string& path) {
    return SceneManager::find(path) != nullptr;
}
}  // namespace

TEST(EscapeKeyTest, EachScreenGoesBackWhereItsBackControlLeads) {
    // LevelsScene stands twice because its way back depends on fromHome: true leads to HomeSene,
    // false to MainScene. RangeScene and CupScene go back one step to ExtrasScene, even with the
    // flag true.
    const struct {
        const char* scene;
        bool fromHome;
        const char* after;
    } cases[] = {
        {"LevelsScene", true, "HomeSene"},   {"LevelsScene", false, "MainScene"},
        {"PolicyScene", true, "HomeSene"},   {"ExtrasScene", true, "HomeSene"},
        {"RangeScene", true, "ExtrasScene"}, {"CupScene", true, "ExtrasScene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.fromHome ? " from home" : " from a stage"));
        MenuRun run(c.scene);
        // The flag is static and outlives a run, so every row sets it before the key is pressed;
        // otherwise one row's value could decide the next row's way back.
        Constantes::FROM_HOME = c.fromHome;
        pressEscape(run);
        EXPECT_EQ(SceneManager::activeScene().name(), c.after);
    }
}

TEST(EscapeKeyTest, OnTheHomeScreenEscapeAsksBeforeQuittingAndAgainTakesTheQuestionAway) {
    MenuRun run("HomeSene");
    EXPECT_FALSE(shown("Canvas/QuitQuestion"));
    pressEscape(run);
    ASSERT_TRUE(shown("Canvas/QuitQuestion/Panel/QuitButton"));
    EXPECT_TRUE(shown("Canvas/QuitQuestion/Panel/StayButton"));
    // With the question open, the same key takes it away. It must not count as a yes, hence the
    // check that no quit was requested.
    pressEscape(run);
    EXPECT_FALSE(shown("Canvas/QuitQuestion"));
    EXPECT_FALSE(run.app().quitRequested());
    // The Quit control asks too, and Stay keeps the game.
    run.tap("Canvas/QuitButton");
    ASSERT_TRUE(shown("Canvas/QuitQuestion"));
    run.tap("Canvas/QuitQuestion/Panel/StayButton");
    EXPECT_FALSE(shown("Canvas/QuitQuestion"));
    EXPECT_EQ(SceneManager::activeScene().name(), "HomeSene");
    // The question has been closed twice by now and must still open again; only its own QuitButton
    // requests the quit.
    run.tap("Canvas/QuitButton");
    run.tap("Canvas/QuitQuestion/Panel/QuitButton");
    EXPECT_TRUE(run.app().quitRequested());
}

TEST(EscapeKeyTest, AServiceScreenOnTopClosesBeforeTheHomeScreenAsksAnything) {
    MenuRun run("HomeSene");
    SceneManager::findObjectOfType<UiManager>()->showAchievements();
    for (int i = 0; i < 10; ++i) run.app().runFrame();
    // Without an overlay on screen here, the check for its absence after Escape would pass and
    // prove nothing.
    ASSERT_NE(SceneManager::findObjectOfType<platform::ServiceOverlay>(), nullptr);
    pressEscape(run);
    EXPECT_EQ(SceneManager::findObjectOfType<platform::ServiceOverlay>(), nullptr);
    // One press closes one layer: the press that closed the overlay must not also open the
    // question beneath it.
    EXPECT_FALSE(shown("Canvas/QuitQuestion"));
}

TEST(EscapeKeyTest, InAStageEscapePausesAndResumes) {
    MenuRun run("MainScene", {{std::string(Constantes::PLAY_LEVEL), 0}});
    auto* level = SceneManager::findObjectOfType<manager>();
    ASSERT_TRUE(level);
    pressEscape(run);
    EXPECT_TRUE(level->Settingpanal->activeSelf());
    // Game time stands still from here, yet frames go on running, so the second Escape has to work
    // while the time scale is zero.
    EXPECT_EQ(platform::Time::timeScale(), 0.0f);
    pressEscape(run);
    EXPECT_FALSE(level->Settingpanal->activeSelf());
    EXPECT_GT(platform::Time::timeScale(), 0.0f);
}

TEST(EscapeKeyTest, EscapeThenQuitEndsTheRunAsQuitAndTheReportSaysSo) {
    topple::test::TempDir dir;
    const std::string input = dir.str() + "/input.jsonl", report = dir.str() + "/report.json";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the program starts. Escape at frame 5 leaves the question five frames to appear
    // before the click at frame 10.
    std::ofstream(input) << "{\"frame\": 5, \"key\": \"Escape\"}\n"
                            "{\"frame\": 10, \"click\": \"Canvas/QuitQuestion/Panel/QuitButton\"}\n";
    ASSERT_EQ(topple::test::runTopple("--headless --scene HomeSene --frames 600 --data-dir " + dir.str() +
                                      " --input " + input + " --report " + report)
                  .exitCode,
              0);
    std::ifstream in(report);
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j["run"]["endedBy"], "quit");
    // The click comes at frame 10 and the limit is 600, so a count below 20 shows that the quit,
    // not the limit, ended the run.
    EXPECT_LT(j["run"]["frames"].get<int>(), 20);
    // A run that reaches its limit says which.
    ASSERT_EQ(topple::test::runTopple("--headless --scene HomeSene --frames 7 --data-dir " + dir.str() +
                                      " --report " + report)
                  .exitCode,
              0);
    // The second run wrote to the same report path, so the file is opened afresh to read the new
    // contents.
    std::ifstream again(report);
    const auto k = nlohmann::json::parse(again);
    EXPECT_EQ(k["run"]["endedBy"], "frames");
    EXPECT_EQ(k["run"]["frames"], 7);
}
