// The stage list as a player meets it: the real "LevelsScene" headless on a fresh save in a
// temporary folder, cells read from the store, taps pushed through the pointer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "menus/levelsScript.h"
#include "platform/core/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "progress/Constantes.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::GameObject;
using platform::Rect;

namespace {

// The stage list opened on a save, with the parts of its cells by their place in the template.
class StageList : public test::MenuRun {
  public:
    explicit StageList(const std::map<std::string, int>& prefs, const std::string& scene = "LevelsScene")
        : MenuRun(scene, prefs), list_(platform::SceneManager::findObjectOfType<levelsScript>()) {}

    // The screen found when the scene started (lookups skip it once the list is hidden).
    levelsScript& list() { return *list_; }
    GameObject& cell(int i) { return list().transform().child(i)->gameObject(); }
    GameObject& face(int i) { return cell(i).transform().child(0)->gameObject(); }
    bool shown(int i, const char* star) {
        return face(i).transform().child(3)->find(star)->gameObject().activeSelf();
    }
    bool locked(int i) { return face(i).transform().child(2)->gameObject().activeSelf(); }
    Rect viewport() { return list().scrollRect->viewScreenRect(); }

  private:
    levelsScript* list_;
};

const std::string currentlevel(Constantes::CURRENT_LEVEL);
std::string stars(int i) {
    return Constantes::starsLevelKey(i);
}

}  // namespace

TEST(levelsScriptTest, CellsShowNumberLockAndStarsFromTheStore) {
    // Stars are shown only before the frontier; the middle star ("stars2") is the first lit.
    StageList run({{currentlevel, 57},
                   {stars(0), 1},
                   {stars(1), 2},
                   {stars(2), 3},
                   {stars(3), 0},
                   {stars(4), 7},
                   {stars(56), -1},
                   {stars(57), 3},
                   {stars(58), 2},
                   {stars(399), 3}});
    ASSERT_EQ(run.list().transform().childCount(), 400);
    struct Case {
        int stage;
        bool star1, star2, star3, lock;
    };
    const Case cases[] = {
        {0, false, true, false, false},   {1, true, true, false, false},   {2, true, true, true, false},
        {3, false, false, false, false},  {4, true, true, true, false},    {56, false, false, false, false},
        {57, false, false, false, false}, {58, false, false, false, true}, {399, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage index " + std::to_string(c.stage));
        EXPECT_EQ(
            run.face(c.stage).transform().find("number")->gameObject().getComponent<platform::Text>()->text,
            std::to_string(c.stage + 1));
        EXPECT_EQ(run.cell(c.stage).transform().child(1)->gameObject().name(), std::to_string(c.stage));
        EXPECT_EQ(run.shown(c.stage, "stars1"), c.star1);
        EXPECT_EQ(run.shown(c.stage, "stars2"), c.star2);
        EXPECT_EQ(run.shown(c.stage, "stars3"), c.star3);
        EXPECT_EQ(run.locked(c.stage), c.lock);
    }
    EXPECT_EQ(run.list().objectCurrent, &run.cell(57));
}

TEST(levelsScriptTest, AFreshSaveUnlocksOnlyTheFirstStage) {
    StageList run({});
    EXPECT_EQ(run.list().objectCurrent, &run.cell(0));
    EXPECT_FALSE(run.locked(0));
    for (int i = 1; i < 400; ++i)
        if (!run.locked(i)) ADD_FAILURE() << "stage index " << i << " is not locked";
}

TEST(levelsScriptTest, ATapOnAnUnlockedCellPlaysItsStageAndOneOnALockedCellDoesNothing) {
    StageList run({{currentlevel, 57}});
    run.runUntilGameTime(0.5);  // scrolled to the frontier, so its row is in view
    GameObject& frontier = *platform::SceneManager::find("57");
    GameObject& beyond = *platform::SceneManager::find("58");
    ASSERT_TRUE(run.viewport().contains({run.screenRect(beyond).x + 1, run.screenRect(beyond).y + 1}));

    run.tap(run.screenRect(beyond));
    run.app().runFrame();
    ASSERT_EQ(run.scenes(), std::vector<std::string>{"LevelsScene"});
    EXPECT_FALSE(run.store().hasKey(Constantes::PLAY_LEVEL));
    EXPECT_TRUE(run.list().scrollViewGameObject->activeSelf());
    EXPECT_FALSE(run.list().loading->activeSelf());

    run.tap(run.screenRect(frontier));  // the level scene replaces the list at the end of the release frame
    EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL, -1), 57);
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"LevelsScene", "MainScene"}));
}

TEST(levelsScriptTest, AChosenStageHidesTheListAndShowsTheLoadingCover) {
    StageList run({{currentlevel, 3}});
    auto* button = platform::SceneManager::find("2")->getComponent<platform::Button>();
    EXPECT_TRUE(button->click());
    EXPECT_FALSE(run.list().scrollViewGameObject->activeSelf());
    EXPECT_TRUE(run.list().loading->activeSelf());
    EXPECT_FALSE(button->click());  // hidden with the list
    run.app().runFrame();
    EXPECT_EQ(run.scenes(), (std::vector<std::string>{"LevelsScene", "MainScene"}));
    EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL, -1), 2);
}

TEST(levelsScriptTest, TheListScrollsToTheFrontierCellAfterAThirdOfASecond) {
    struct Case {
        const char* what;
        int frontier;
        float position;  // the normalised scroll position afterwards; NaN: the frontier cell is centred
    };
    const float centred = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{"within the first half viewport", 5, 1.0f}, Case{"mid-list", 57, centred},
          Case{"within the last half viewport", 399, 0.0f}, Case{"every stage done", 400, 1.0f}}) {
        SCOPED_TRACE(c.what);
        StageList run({{currentlevel, c.frontier}});
        platform::ScrollRect& scroll = *run.list().scrollRect;
        run.runUntilGameTime(0.25);
        EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);
        run.runUntilGameTime(0.4);
        if (std::isnan(c.position)) {
            const Rect cell = run.screenRect(run.cell(c.frontier)), view = run.viewport();
            EXPECT_NEAR(cell.y + cell.height * 0.5f, view.y + view.height * 0.5f, 0.5f);
            EXPECT_GE(cell.x, view.x);  // four columns fit across
            EXPECT_LE(run.screenRect(run.cell(c.frontier - c.frontier % 4 + 3)).x + cell.width,
                      view.x + view.width);
        } else {
            EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), c.position);
        }
        if (c.frontier < 400) {
            const Rect cell = run.screenRect(run.cell(c.frontier)), view = run.viewport();
            EXPECT_TRUE(view.contains({cell.x + 1, cell.y + 1}) &&
                        view.contains({cell.x + cell.width - 1, cell.y + cell.height - 1}));
        }
    }
}

TEST(levelsScriptTest, SnapToMeasuresTheViewportByItsAnchorRelativeHeight) {
    // A viewport that stretches with its parent counts as height 0: the target's offset from
    // the content's top, as a share of the content's height, sets the position.
    StageList run({{currentlevel, 57}});
    run.app().runFrame();
    platform::ScrollRect& scroll = *run.list().scrollRect;
    scroll.viewport->stretch();
    auto& target = *run.cell(200).getComponent<platform::RectTransform>();
    const float expected = 1.0f - target.anchoredPosition.y / -scroll.content->sizeDelta.y;
    run.list().SnapTo(target);
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), expected, 1e-5f);
}

TEST(levelsScriptTest, BackLeadsWhereTheListWasEnteredFrom) {
    {
        SCOPED_TRACE("from home");
        StageList run({});
        EXPECT_TRUE(Constantes::FROM_HOME);  // what every run starts with
        run.tap("Canvas/TopBar/BackButton");
        EXPECT_EQ(run.scenes(), (std::vector<std::string>{"LevelsScene", "HomeSene"}));
    }
    {
        SCOPED_TRACE("from the level scene's stage control");
        StageList run({{currentlevel, 4}, {std::string(Constantes::PLAY_LEVEL), 2}}, "MainScene");
        run.tap("Canvas/TopBar/SettingsButton");
        run.tap("Canvas/Settingpanal/Panel/StagesButton");
        ASSERT_EQ(run.scenes().back(), "LevelsScene");
        EXPECT_FALSE(Constantes::FROM_HOME);
        run.tap("Canvas/TopBar/BackButton");
        EXPECT_EQ(run.scenes(), (std::vector<std::string>{"MainScene", "LevelsScene", "MainScene"}));
        EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL, -1), 2);
    }
}
