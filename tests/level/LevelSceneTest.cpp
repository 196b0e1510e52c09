// The level scene loads stages, places buildings and the cannon, and runs its controls.
#include <gtest/gtest.h>

#include "catalogue/HandleStages.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "support/LevelRun.h"

using namespace topple;
using topple::test::LevelRun;

namespace {
// The object must exist and carry a Text; neither is checked here.
std::string labelOf(platform::GameObject* object) {
    return object->getComponent<platform::Text>()->text;
}
}  // namespace

TEST(LevelSceneTest, AFreshStorePlaysStageZero) {
    LevelRun run;
    manager& level = run.level();
    ASSERT_EQ(level.placedBuildings().size(), 1u);
    EXPECT_EQ(level.placedBuildings()[0].number, 3);
    EXPECT_EQ(level.placedBuildings()[0].anchor, "buildingParent");
    EXPECT_EQ(level.leftBullets(), 4);
    EXPECT_EQ(level.left_bullets->text, "4");
    // Labels count from one while stages count from zero, so stage 0 shows "1" and the stage after
    // it "2".
    EXPECT_EQ(labelOf(level.levelStart), "1");
    EXPECT_EQ(labelOf(level.levelend), "2");
    EXPECT_FLOAT_EQ(level.canon->transform().position().y, 19.73428f);
    EXPECT_FLOAT_EQ(level.canon->transform().localScale().x, 0.8f);
    EXPECT_FLOAT_EQ(level.gameObject().getComponent<platform::Camera>()->orthographicSize,
                    58.0f);  // as the scene sets it
    EXPECT_FLOAT_EQ(platform::Time::timeScale(), 1.15f);
    for (const char* line : {"Start debut", "juste avant adHelper != null"})
        EXPECT_TRUE(platform::Log::contains(line));
    // With a single building every child of its copy counts as a piece.
    EXPECT_EQ(level.totalPieces(), level.placedBuildings()[0].copy->transform().childCount());
}

TEST(LevelSceneTest, LayoutsFollowTheBuildingCount) {
    struct Case {
        int stage;
        std::vector<int> numbers;
        std::vector<std::string> anchors;
        float cameraSize;
        float cannonY;
        int countedBuildings;
    };
    // Numbers and anchors are listed in the order of placing, which is not always the order in the
    // stage. In stage 326 building 18 is placed third, on buildingParent4_4, and building 12
    // fourth, on buildingParent4_3.
    const Case cases[] = {
        {326,
         {0, 6, 18, 12},
         {"buildingParent4_1", "buildingParent4_2", "buildingParent4_4", "buildingParent4_3"},
         72,
         1,
         3},
        {79, {1, 3}, {"buildingParent2_1", "buildingParent2_2"}, 65, 1, 2},
        {104, {0, 2, 4}, {"buildingParent3_1", "buildingParent3_2", "buildingParent3_3"}, 72, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        LevelRun run(c.stage);
        manager& level = run.level();
        const auto& placed = level.placedBuildings();
        // Stops the test here on a wrong count, because the loop below indexes the case's lists by
        // the position in placed.
        ASSERT_EQ(placed.size(), c.numbers.size());
        int counted = 0;
        for (size_t k = 0; k < placed.size(); ++k) {
            EXPECT_EQ(placed[k].number, c.numbers[k]);
            EXPECT_EQ(placed[k].anchor, c.anchors[k]);
            if (placed[k].number != c.numbers.back() ||
                c.countedBuildings == static_cast<int>(c.numbers.size()))
                counted += placed[k].pieces;
        }
        // Four-building stages count the first three buildings of the stage only: the fourth
        // (placed third) is left out.
        int expected = 0;
        const StageModel& stage = *HandleStages::listStages()[static_cast<size_t>(c.stage)];
        // Two or three buildings all count, and of four only the first three. For stage 326 that
        // means buildings 0, 6 and 12, while 18 is left out.
        for (int place = 0; place < std::min(3, stage.buildingCount()); ++place) {
            // The catalogue holds the building's number as text, and stoi throws if it does not
            // start with a number.
            const int number = std::stoi(stage.building(place)->nameBatiment);
            // The match is by number because the placing order can differ from the stage's order.
            // The break takes one copy for each place, so a number that was placed twice would not
            // be added twice for the same place.
            for (const auto& p : placed)
                if (p.number == number) {
                    expected += p.pieces;
                    break;
                }
        }
        EXPECT_EQ(level.totalPieces(), expected);
        EXPECT_FLOAT_EQ(level.gameObject().getComponent<platform::Camera>()->orthographicSize, c.cameraSize);
        const auto cannon = level.canon->transform().position();
        // These three layouts share the cannon's x and z. Its height is 1 in each of them, against
        // 19.73428 on the one-building stage 0.
        EXPECT_FLOAT_EQ(cannon.x, -26.8f);
        EXPECT_FLOAT_EQ(cannon.y, c.cannonY);
        EXPECT_FLOAT_EQ(cannon.z, -127.9f);
    }
}

TEST(LevelSceneTest, AStageOutsideTheCatalogueIsBroughtIntoRange) {
    // One case lies just past the end and one below zero: 400 becomes 399, the last stage, and -3
    // becomes 0.
    for (const auto& [stored, played] : std::vector<std::pair<int, int>>{{400, 399}, {-3, 0}}) {
        LevelRun run(stored);
        EXPECT_EQ(run.level().stageIndex(), played);
        // The corrected number must be written back, or the store would go on naming a stage that
        // does not exist.
        EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL), played);
        EXPECT_TRUE(platform::Log::contains("names no stage", platform::LogLevel::Error));
        // The log outlives the run, so without this the second case could pass on the first one's
        // message.
        platform::Log::clear();
    }
}

TEST(LevelSceneTest, SoundSwitchTogglesAndPersists) {
    LevelRun run(0);
    manager& level = run.level();
    level.OpenSetttingPanal();
    EXPECT_TRUE(level.Settingpanal->activeSelf());
    // The cannon is switched off while the panel is open and must be on again once it closes.
    EXPECT_FALSE(run.cannon().enabled());
    EXPECT_TRUE(level.checkedSound->activeSelf());
    level.setSoundActive();
    // The setting is stored as the text "true" or "false", so it is read back as a string. The
    // check mark and getSoundOn must change along with it.
    EXPECT_EQ(run.store().getString(Constantes::SOUND_ON), "false");
    EXPECT_FALSE(level.checkedSound->activeSelf());
    EXPECT_FALSE(Constantes::getSoundOn());
    level.setSoundActive();
    EXPECT_EQ(run.store().getString(Constantes::SOUND_ON), "true");
    EXPECT_TRUE(level.checkedSound->activeSelf());
    level.CloseSetttingPanal();
    EXPECT_FALSE(level.Settingpanal->activeSelf());
    EXPECT_TRUE(run.cannon().enabled());
}

TEST(LevelSceneTest, NavigationControlsLoadTheirScenes) {
    struct Case {
        // A pointer to a member function lets the table call each handler directly, with no tap or
        // button involved.
        void (manager::*control)();
        const char* scene;
    };
    // Restart and next both load MainScene, so this table cannot tell them apart; it checks the
    // scene and not the stage.
    for (const Case& c :
         {Case{&manager::goback, "HomeSene"}, Case{&manager::restartlevel, "MainScene"},
          Case{&manager::nextLevel, "MainScene"}, Case{&manager::goToStageSelection, "LevelsScene"}}) {
        LevelRun run(0);
        // FROM_HOME is static and keeps its value from run to run. It is set to true each time so
        // that finding it false after goToStageSelection proves that the call cleared it.
        Constantes::FROM_HOME = true;
        (run.level().*c.control)();
        run.app().runFrame();
        EXPECT_EQ(run.app().loadedScenes().back(), c.scene);
        if (std::string(c.scene) == "LevelsScene") {
            EXPECT_FALSE(Constantes::FROM_HOME);
        }
    }
}

TEST(LevelSceneTest, EveryBuildingAndTheCannonAreInViewOnEveryScreenShape) {
    // Stages 336, 351 and 400 on screen put their rightmost building past the edge at the sizes
    // of the layout table; a one-building stage must stay as it was.
    struct ScreenSize {
        int width, height;
    };
    for (const ScreenSize screen : {ScreenSize{600, 1000}, ScreenSize{1280, 1024}})
        for (const int stage : {335, 350, 399, 0}) {
            SCOPED_TRACE("stage " + std::to_string(stage) + " at " + std::to_string(screen.width));
            RunOptions options;
            // The size has to be in the options before the run is built, because the scene fits
            // its camera to the screen as it starts.
            options.width = screen.width;
            options.height = screen.height;
            LevelRun run(stage, 1, options);
            platform::Camera& camera = *platform::Camera::main();
            auto inView = [&](const platform::Vector3& p) {
                const platform::Vector3 s = camera.worldToScreenPoint(p);
                // The limits at the sides and the bottom are the screen's own edges, but the top
                // tenth does not count as in view: on a screen 1000 high, y may reach 900.
                return s.x >= 0 && s.x <= float(screen.width) && s.y >= 0 &&
                       s.y <= float(screen.height) * 0.9f;
            };
            for (const auto& b : run.level().placedBuildings())
                for (int k = 0; k < b.copy->transform().childCount(); ++k) {
                    auto* collider =
                        b.copy->transform().child(k)->gameObject().getComponent<platform::Collider>();
                    // A piece without a collider has no bounds to test, and this ends the whole
                    // test, not just the current stage.
                    ASSERT_NE(collider, nullptr);
                    const platform::Bounds box = collider->bounds();
                    // Both opposite corners of the box have to be in view, so a piece that is only
                    // partly on screen fails.
                    EXPECT_TRUE(inView(box.min) && inView(box.max))
                        << "building " << b.number << " piece " << k;
                }
            EXPECT_TRUE(inView(run.level().canon->transform().position()));
            if (stage == 0) {
                // Fitting the view must leave this stage at the 58 set by the scene, on both
                // screen shapes.
                EXPECT_FLOAT_EQ(camera.orthographicSize, 58.0f);
            }
        }
}
