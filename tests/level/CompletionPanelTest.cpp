// The completion panel played headless: its ways on (next stage, stage list, home), and a tap in
// its first moment, or one whose press began before it appeared, landing on nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Time.h"
#include "platform/ui/UISystem.h"
#include "support/LevelRun.h"

namespace topple::test {
namespace {

const std::string panel = "Canvas/LevelCompletionPanal/Panel/";

// Completes stage 5 and runs to the frame in which the completion panel appears.
void runToThePanel(LevelRun& run) {
    run.completeWith(1);
    for (int k = 0; k < 600 && !run.level().levelCompletionPanal->activeSelf(); ++k) run.app().runFrame();
    ASSERT_TRUE(run.level().levelCompletionPanal->activeSelf());
}

// The panel's controls as the report lists them: caption and whether each takes a tap now.
std::map<std::string, bool> controls() {
    std::map<std::string, bool> out;
    const nlohmann::json ui = platform::UISystem::layoutReport();
    for (const auto& c : ui["controls"]) {
        const std::string path = c["path"].get<std::string>();
        if (path.rfind(panel, 0) == 0) out[c["caption"].get<std::string>()] = c["interactable"].get<bool>();
    }
    return out;
}

TEST(CompletionPanelTest, EachWayOnLeadsWhereItSaysOnceThePanelHasSettled) {
    struct Case {
        const char* control;
        const char* scene;  // loaded by its tap
    };
    for (const Case c : {Case{"NextButton", "MainScene"}, Case{"StagesButton", "LevelsScene"},
                         Case{"HomeButton", "HomeSene"}}) {
        SCOPED_TRACE(c.control);
        LevelRun run(5);
        runToThePanel(run);
        const std::map<std::string, bool> none = {{"Next stage", false},
                                                  {"Watch it", false},
                                                  {"Replay", false},
                                                  {"Stages", false},
                                                  {"Home", false}};
        EXPECT_EQ(controls(), none) << "the controls wait as the panel appears";
        // A tap at once meets a control that takes nothing: no scene loads.
        const std::size_t loads = run.app().loadedScenes().size();
        run.tap(panel + c.control);
        run.tap(panel + "ReplayButton");
        run.app().runFrame();
        EXPECT_EQ(run.app().loadedScenes().size(), loads);
        EXPECT_TRUE(run.level().levelCompletionPanal->activeSelf());
        EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL, 0), 6);

        for (int k = 0; k < 24; ++k) run.app().runFrame();  // past 0.4 s of the panel
        for (const auto& [caption, takes] : controls()) EXPECT_TRUE(takes) << caption;
        run.tap(panel + c.control);
        run.app().runFrame();
        ASSERT_EQ(run.app().loadedScenes().size(), loads + 1);
        EXPECT_EQ(run.app().loadedScenes().back(), c.scene);
    }
}

TEST(CompletionPanelTest, APressBegunBeforeThePanelAppearedIsNoTapOnIt) {
    LevelRun run(5);
    run.completeWith(1);
    // Where Replay will be: the panel is not up yet.
    platform::Transform* control = run.level().levelCompletionPanal->transform().find("Panel/ReplayButton");
    ASSERT_TRUE(control);
    const platform::Rect replay = control->gameObject().getComponent<platform::RectTransform>()->screenRect();
    run.input().pushPointer(replay.x + replay.width / 2, replay.y + replay.height / 2);
    run.input().pushButton(true);  // a shot's press, as the panel is about to show
    for (int k = 0; k < 600 && !run.level().levelCompletionPanal->activeSelf(); ++k) run.app().runFrame();
    ASSERT_TRUE(run.level().levelCompletionPanal->activeSelf());
    for (int k = 0; k < 40; ++k) run.app().runFrame();  // held past the panel's first moment
    const std::size_t loads = run.app().loadedScenes().size();
    run.input().pushButton(false);
    run.app().runFrame();
    run.app().runFrame();
    EXPECT_EQ(run.app().loadedScenes().size(), loads);
    EXPECT_TRUE(run.level().levelCompletionPanal->activeSelf());
    EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL, 0), 6);
    const platform::Rect shown = control->gameObject().getComponent<platform::RectTransform>()->screenRect();
    EXPECT_EQ(shown.x, replay.x) << "the press was where Replay appeared";
    EXPECT_EQ(shown.y, replay.y);
}

}  // namespace
}  // namespace topple::test
