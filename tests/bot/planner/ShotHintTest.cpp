// The hint: a shot the skilled player's judgement finds, shown as an arc, never fired for the
// player, counted when asked for; and a ball fired along it strikes the building.
#include <gtest/gtest.h>

#include "bot/planner/ShotHint.h"
#include "destruction/checkTrigger.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Text.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::SceneManager;
using platform::Vector3;
using topple::test::LevelRun;

namespace {
ShotHint& hintOf() {
    auto* hint = SceneManager::activeScene().findObjectOfType<ShotHint>();
    EXPECT_TRUE(hint);
    return *hint;
}
}  // namespace

// From a fresh stage of each kind (one building, two, three, four), the arc on offer ends where
// the cannon aims with the pointer over the hint's spot, and a ball fired there strikes a piece:
// the relay's shot flag rises and pieces come down.
TEST(ShotHintTest, FiringAlongTheHintFromAFreshStageHitsTheBuilding) {
    for (int stage : {5, 60, 104, 332}) {
        SCOPED_TRACE(stage);
        LevelRun run(stage);
        run.runGameSeconds(0.5);
        ShotHint& hint = hintOf();
        run.tap("Canvas/HintButton");
        ASSERT_TRUE(hint.showing());
        ASSERT_TRUE(hint.shot().has_value());
        EXPECT_EQ(run.cannon().starcount(), 0) << "the hint never fires";
        const auto& arc = hint.arc->positions;
        ASSERT_EQ(arc.size(), static_cast<size_t>(ShotHint::arcPoints + 1));
        EXPECT_LT(glm::length(arc.front() - run.cannon().shootPoint->position()), 1e-3f);
        EXPECT_LT(glm::length(arc.back() - hint.shot()->marker), 1e-2f);

        run.pointAt(hint.shot()->target);
        const Vector3 marker =
            run.cannon().curser->transform().position() - Vector3(0, BallFire::markerLift, 0);
        EXPECT_LT(glm::length(marker - hint.shot()->marker), 0.05f) << "the cannon aims where the arc ends";
        run.release();
        EXPECT_EQ(run.cannon().starcount(), 1);
        bool struck = false;
        for (int frame = 0; frame < 120 && !struck; ++frame) {
            run.app().runFrame();
            struck = checkTrigger::instance && glm::length(checkTrigger::instance->pos) > 0;
        }
        EXPECT_TRUE(struck) << "the ball touched a piece";
        run.runGameSeconds(4.0);
        EXPECT_GT(manager::instance->session->recordedPieces().size(), 0u) << "pieces came down";
        EXPECT_FALSE(hint.showing()) << "a shot takes the arc away";
    }
}

// Each showing counts once, however often the control is tapped while it shows; a shot makes
// the next showing count again; the completion panel says how many were used.
TEST(ShotHintTest, UsesAreCountedAndShownOnTheCompletionPanel) {
    LevelRun run(5);
    run.runGameSeconds(0.5);
    ShotHint& hint = hintOf();
    run.tap("Canvas/HintButton");
    run.tap("Canvas/HintButton");
    EXPECT_EQ(hint.uses(), 1);
    // A shot into open ground in front of the building: nothing falls, the arc goes.
    run.pointAt(Vector3(-5, 0, -127.9f));
    run.release();
    run.runGameSeconds(2.0);
    EXPECT_FALSE(hint.showing());
    run.tap("Canvas/HintButton");
    EXPECT_EQ(hint.uses(), 2);
    const int used = hint.uses();
    run.completeWith(2);
    run.runGameSeconds(2.2);
    platform::GameObject* label = SceneManager::find("Canvas/LevelCompletionPanal/Panel/HintsUsed");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getComponent<platform::Text>()->text, "Hints used: " + std::to_string(used));
}
