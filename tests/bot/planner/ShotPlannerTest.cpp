// The skilled player's judgement on a real stage: it never aims at rubble the ground has counted,
// and never sends a ball to meet what an earlier ball met to no effect.
#include <gtest/gtest.h>

#include <algorithm>

#include "bot/planner/ShotPlanner.h"
#include "destruction/DifficultyCurve.h"
#include "support/LevelRun.h"

using namespace topple;
using platform::Vector3;
using topple::test::LevelRun;

TEST(ShotPlannerTest, CountedRubbleIsNoTargetAndADeadTouchIsNotMetAgain) {
    const int stage = 104;
    LevelRun run(stage);
    run.runGameSeconds(0.5);
    const float blast = DifficultyCurve::forStage(stage).blastRadius;
    ShotPlanner planner;
    planner.remember(run.level());

    // A piece high up, once the ground has counted it (moved to the rubble layer), is no target.
    const platform::GameObject* building = run.level().placedBuildings().front().copy;
    const auto highest =
        std::max_element(building->transform().children().begin(), building->transform().children().end(),
                         [](const auto* a, const auto* b) { return a->position().y < b->position().y; });
    ASSERT_NE(highest, building->transform().children().end());
    platform::GameObject& top = (*highest)->gameObject();
    const auto listed = [&] {
        const auto up = ShotPlanner::raised(building);
        return std::any_of(up.begin(), up.end(), [&](const Vector3& p) {
            return glm::length(p - top.transform().position()) < 1e-4f;
        });
    };
    ASSERT_TRUE(listed());
    const int layer = top.layer();
    top.setLayer(completionCollision::rubbleLayer);
    EXPECT_FALSE(listed());
    top.setLayer(layer);

    // Told that the first choice's ball met its piece to no effect, the planner sends the next
    // ball elsewhere.
    const auto first = planner.plan(run.level(), blast);
    ASSERT_TRUE(first.has_value());
    const auto second = planner.plan(run.level(), blast, {first->touch});
    ASSERT_TRUE(second.has_value());
    EXPECT_GE(glm::length(second->touch - first->touch), 1.0f);
    EXPECT_GT(second->fall, 0);
}
