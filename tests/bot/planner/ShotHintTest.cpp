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

// From a fresh stage of each kind (one building, two, three, four), the arc on offer is the path
// the hinted ball really takes: it leaves the barrel as the cannon will hold it and ends where the
// ball first meets something. A ball fired there meets that, where the hint said, and strikes a
// piece: the relay's shot flag rises and pieces come down.
TEST(ShotHintTest, FiringAlongTheHintMeetsWhatTheHintShowedFirst) {
    for (int stage : {5, 60, 104, 150, 332}) {
        SCOPED_TRACE(stage);
        LevelRun run(stage);
        run.runGameSeconds(0.5);
        ShotHint& hint = hintOf();
        run.tap("Canvas/HintButton");
        ASSERT_TRUE(hint.showing());
        ASSERT_TRUE(hint.shot().has_value());
        EXPECT_EQ(run.cannon().starcount(), 0) << "the hint never fires";
        const auto& arc = hint.arc->positions;
        ASSERT_GT(arc.size(), 2u);
        const auto& predicted = hint.predictedContact();
        ASSERT_TRUE(predicted) << "the hinted ball meets something";
        EXPECT_EQ(predicted->kind, LevelSession::FirstContact::Kind::Piece);
        EXPECT_LT(glm::length(arc.back() - predicted->point), 1e-4f) << "the arc ends at the first contact";
        EXPECT_LT(glm::length(arc.front() - run.cannon().muzzleAimedAt(hint.shot()->marker)), 1e-3f);

        run.pointAt(hint.shot()->target);
        run.app().runFrames(5);  // the barrel turns to the aim
        EXPECT_LT(glm::length(arc.front() - run.cannon().shootPoint->position()), 0.15f);
        const Vector3 marker =
            run.cannon().curser->transform().position() - Vector3(0, BallFire::markerLift, 0);
        EXPECT_LT(glm::length(marker - hint.shot()->marker), 0.05f) << "the cannon aims where the hint aims";
        run.release();
        EXPECT_EQ(run.cannon().starcount(), 1);
        for (int frame = 0; frame < 120 && !run.session().shots()[0].firstContact; ++frame)
            run.app().runFrame();
        const auto& met = run.session().shots()[0].firstContact;
        ASSERT_TRUE(met);
        EXPECT_EQ(met->kind, predicted->kind);
        EXPECT_LT(glm::length(met->point - predicted->point), 0.5f) << "the ball meets what the hint showed";
        EXPECT_TRUE(checkTrigger::instance && glm::length(checkTrigger::instance->pos) > 0)
            << "the ball touched a piece";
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
