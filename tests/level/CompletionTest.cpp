// Completion, stars and the progress they store, driven by pieces that really reach the ground.
#include <gtest/gtest.h>

#include "catalogue/HandleStages.h"
#include "platform/core/Log.h"
#include "platform/services/GamesService.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/LevelRun.h"

using namespace topple;
using topple::test::LevelRun;

namespace {
const StageModel& stage(int i) {
    return *HandleStages::listStages()[static_cast<size_t>(i)];
}

// Reports of one achievement identifier, in order.
std::vector<double> reportsOf(const std::string& id) {
    std::vector<double> values;
    for (const auto& r : platform::GamesService::current().reports())
        if (r.id == id) values.push_back(r.value);
    return values;
}

// Completes the running stage with `shots` counted as used.
void completeWith(LevelRun& run, int shots) {
    test::useShots(*manager::instance->session, shots);
    run.level().checklevelcomplition();  // brings the threshold up to date, as the first strike would
    run.dropPieces(manager::instance->completionlevelcheckcount());
}
}  // namespace

TEST(CompletionTest, SharesFollowTheFirstBuildingOrFortyEightPercentForThreeOrMore) {
    LevelRun run(4);
    const std::pair<int, int> cases[] = {{27, 80}, {79, 80}, {104, 48}, {4, 45}, {326, 48}, {0, 45}};
    for (const auto& [index, share] : cases)
        EXPECT_EQ(manager::completionShare(stage(index)), share) << index;
    // Integer arithmetic truncates: 45 % of the placed pieces, rounded down.
    run.level().checklevelcomplition();
    EXPECT_EQ(manager::instance->completionlevelcheckcount(), run.level().totalPieces() * 45 / 100);
}

TEST(CompletionTest, StageFourCompletesAtItsThresholdAndNotAgain) {
    LevelRun run(4);
    manager& level = run.level();
    level.checklevelcomplition();
    const int threshold = manager::instance->completionlevelcheckcount();
    ASSERT_GE(threshold, 1);
    run.dropPieces(threshold - 1);
    EXPECT_FALSE(level.isComplete());
    EXPECT_FALSE(level.imageVerte->activeSelf());
    run.dropPieces(1);
    EXPECT_TRUE(level.isComplete());
    EXPECT_TRUE(level.imageVerte->activeSelf());
    EXPECT_FALSE(run.cannon().enabled());
    const int destruction = run.store().getInt(Constantes::DESTRUCTION);
    EXPECT_EQ(destruction, 1);
    run.dropPieces(2);  // past the threshold: nothing is awarded again
    EXPECT_EQ(run.store().getInt(Constantes::DESTRUCTION), destruction);
    EXPECT_FLOAT_EQ(level.filledImage->fillAmount(), 1.0f);
}

TEST(CompletionTest, StarRatingOfStageZeroFollowsTheShotsUsed) {
    struct Case {
        int shots, stars, lastBulletAdded;
    };
    for (const Case c : {Case{1, 3, 0}, Case{2, 2, 0}, Case{3, 1, 0}, Case{4, 0, 1}, Case{6, 0, 0}}) {
        SCOPED_TRACE(c.shots);
        LevelRun run(0);
        completeWith(run, c.shots);
        EXPECT_EQ(run.level().starsAwarded(), c.stars);
        EXPECT_EQ(run.store().getInt("STARS_LEVEL0"), c.stars);
        EXPECT_EQ(run.store().getInt(Constantes::LAST_BULLET), c.lastBulletAdded);
        EXPECT_EQ(run.level().hitcount->getComponent<platform::Text>()->text, std::to_string(c.shots));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(run.level().Starparent->transform().child(k)->gameObject().activeSelf(), k < c.stars);
    }
}

TEST(CompletionTest, ThreeStarsCountOnceAndStarsAreNeverLowered) {
    {
        LevelRun first(0);
        completeWith(first, 1);
        EXPECT_EQ(first.store().getInt(Constantes::STARS_3), 1);
        EXPECT_EQ(reportsOf(Constantes::id_stars_stage_5_android), std::vector<double>{20.0});
    }
    {
        LevelRun again(0);
        again.store().setInt("STARS_LEVEL0", 3);
        again.store().setInt(Constantes::STARS_3, 1);
        completeWith(again, 1);
        EXPECT_EQ(again.store().getInt(Constantes::STARS_3), 1);
        EXPECT_TRUE(reportsOf(Constantes::id_stars_stage_5_android).empty());
    }
    {
        LevelRun worse(0);
        worse.store().setInt("STARS_LEVEL0", 2);
        completeWith(worse, 3);
        EXPECT_EQ(worse.store().getInt("STARS_LEVEL0"), 2);
        EXPECT_EQ(worse.store().getInt(Constantes::DESTRUCTION), 1);  // still counts the building
    }
}

TEST(CompletionTest, AFourBuildingStageAddsFourDestructionsOneAtATime) {
    LevelRun run(326);
    run.store().setInt(Constantes::DESTRUCTION, 97);
    completeWith(run, 30);
    EXPECT_EQ(run.store().getInt(Constantes::DESTRUCTION), 101);
    // 98, 99, 100, 101: the tier of 100 is met exactly on the way.
    EXPECT_EQ(reportsOf(Constantes::id_destruction_100_android), (std::vector<double>{98, 99, 100}));
    EXPECT_EQ(reportsOf(Constantes::id_destruction_100), std::vector<double>{100});
}

TEST(CompletionTest, TheThousandStarCheckSeesEveryRunningTotal) {
    LevelRun run(0);
    // 998 stars elsewhere, and a best of 1 on stage 0: a three-star win passes 999 and 1000.
    for (int i = 1; i <= 332; ++i) run.store().setInt(Constantes::starsLevelKey(i), 3);
    run.store().setInt(Constantes::starsLevelKey(333), 1);
    run.store().setInt("STARS_LEVEL0", 1);
    ASSERT_EQ(Constantes::getTotalStars(), 998);
    completeWith(run, 1);
    // Progress is computed in single precision and widened when it is reported.
    EXPECT_EQ(reportsOf(Constantes::id_stars_1000_android),
              (std::vector<double>{999 * 100.0f / 1000, 100.0}));
    EXPECT_EQ(reportsOf(Constantes::id_stars_1000), std::vector<double>{100.0});
}

TEST(CompletionTest, FrontierAndEarlierStagesAdvanceTheRightPointers) {
    struct Case {
        int play, current, playAfter, currentAfter;
    };
    for (const Case c : {Case{12, 12, 13, 13}, Case{5, 12, 6, 12}}) {
        LevelRun run(c.play);
        run.store().setInt(Constantes::CURRENT_LEVEL, c.current);
        completeWith(run, 1);
        EXPECT_FALSE(run.level().levelCompletionPanal->activeSelf());
        run.runGameSeconds(1.9);
        EXPECT_FALSE(run.level().levelCompletionPanal->activeSelf());  // 2 s of game time after the record
        run.runGameSeconds(0.2);
        EXPECT_TRUE(run.level().levelCompletionPanal->activeSelf());
        EXPECT_EQ(run.store().getInt(Constantes::PLAY_LEVEL), c.playAfter);
        EXPECT_EQ(run.store().getInt(Constantes::CURRENT_LEVEL), c.currentAfter);
    }
}

TEST(CompletionTest, ACompletedStageNeverTurnsIntoOutOfShots) {
    LevelRun run(0);
    completeWith(run, 4);
    test::spendShots(*manager::instance->session);
    run.dropPieces(1);  // a later record with no shots left
    EXPECT_TRUE(run.level().isComplete());
    run.level().checkBullet0();
    run.runGameSeconds(15);
    EXPECT_FALSE(run.level().bullet_end->activeSelf());
    EXPECT_TRUE(run.level().levelCompletionPanal->activeSelf());
}

TEST(CompletionTest, OutOfShotsShowsThePanelOnceTheLastShotHasSettled) {
    LevelRun run(0);
    test::spendShots(*manager::instance->session);
    run.runGameSeconds(1.0);
    EXPECT_FALSE(run.level().bullet_end->activeSelf());  // the last ball still has its chance
    run.runGameSeconds(12);
    EXPECT_TRUE(run.level().bullet_end->activeSelf());
    EXPECT_TRUE(run.level().wash_video->activeSelf());  // the local ad service has a video ready by now
}

TEST(CompletionTest, DestroyAllBuildingWithABadIndexDoesNothingButSaySo) {
    LevelRun run(0);
    run.store().setInt(Constantes::CURRENT_LEVEL, 7);
    run.level().destroyallbuilding();
    EXPECT_TRUE(platform::Log::contains("destroyallbuilding", platform::LogLevel::Error));
}

TEST(CompletionTest, APieceThatTouchesTheGroundTwiceIsRecordedOnce) {
    LevelRun run(0);
    run.dropPieces(1);
    platform::GameObject* piece = manager::instance->session->recordedPieces().back();
    EXPECT_EQ(piece->tag(), "floor");
    const float fill = run.level().filledImage->fillAmount();
    // Lift it and let it land again: a second ground contact, ignored.
    piece->transform().setPosition(piece->transform().position() + platform::Vector3(0, 3, 0));
    run.runGameSeconds(2.0);
    EXPECT_EQ(manager::instance->session->recordedPieces().size(), 1u);
    EXPECT_FLOAT_EQ(run.level().filledImage->fillAmount(), fill);
}

// Rubble that comes to rest on the ground's own rubble counts as down; one layer deep, so a
// stack on that rubble does not.
TEST(CompletionTest, APieceOnTheGroundsRubbleIsRecordedButNotOneOnTopOfThat) {
    LevelRun run(0);
    run.dropPieces(1);
    platform::GameObject* base = manager::instance->session->recordedPieces().back();
    run.runGameSeconds(1.0);  // the recorded piece comes to lie still
    const platform::Vector3 at = base->transform().position();
    auto stack = [&](float height) -> platform::GameObject& {
        platform::GameObject& piece = platform::SceneManager::createObject("stacked piece");
        piece.setTag("Bullet");
        piece.transform().setPosition(at + platform::Vector3(0, height, 0));
        piece.addComponent<platform::BoxCollider>(platform::Vector3(1.0f));
        piece.addComponent<platform::Rigidbody>().setMass(50.0f);
        run.runGameSeconds(2.0);
        return piece;
    };
    platform::GameObject& onRubble = stack(1.2f);
    ASSERT_EQ(manager::instance->session->recordedPieces().size(), 2u);
    EXPECT_EQ(manager::instance->session->recordedPieces().back(), &onRubble);
    EXPECT_GT(onRubble.transform().position().y, at.y + 0.5f) << "it slid down to the ground";
    platform::GameObject& onTop = stack(2.4f);
    EXPECT_GT(onTop.transform().position().y, at.y + 1.5f) << "the stack fell";
    EXPECT_EQ(manager::instance->session->recordedPieces().size(), 2u);
    EXPECT_EQ(onTop.tag(), "Bullet");
}

// Counters and star keys set by hand to the ends of the 32-bit range (which `prefs set --int`
// allows) stop there when a completion adds to them or sums them: nothing wraps negative.
TEST(CompletionTest, CountersAtTheLimitOfThirtyTwoBitsStopThereInsteadOfWrapping) {
    constexpr int top = 2147483647, bottom = -2147483647 - 1;
    struct Case {
        std::vector<std::pair<std::string_view, int>> stored;
        int shots;
        std::string_view key;
        int expected;
    };
    const Case cases[] = {
        {{{Constantes::DESTRUCTION, top}}, 1, Constantes::DESTRUCTION, top},
        {{{Constantes::STARS_3, top}}, 1, Constantes::STARS_3, top},
        {{{Constantes::LAST_BULLET, top}}, 4, Constantes::LAST_BULLET, top},
        {{{Constantes::CURRENT_LEVEL, top}}, 1, Constantes::CURRENT_LEVEL, top},
        {{{"STARS_LEVEL5", top}, {"STARS_LEVEL6", top}}, 1, "STARS_LEVEL0", 3},
        {{{"STARS_LEVEL0", bottom}}, 1, "STARS_LEVEL0", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored.front().first) + " = " + std::to_string(c.stored.front().second));
        LevelRun run(0);
        for (const auto& [key, value] : c.stored) run.store().setInt(key, value);
        completeWith(run, c.shots);
        run.runGameSeconds(2.2);
        ASSERT_TRUE(run.level().isComplete());
        EXPECT_EQ(run.store().getInt(c.key), c.expected);
        const int total = Constantes::getTotalStars();
        EXPECT_TRUE(total == top || total == bottom || (total >= 0 && total <= 1200)) << total;
        if (c.stored.front().second == top) {
            for (const auto& r : platform::GamesService::current().reports()) EXPECT_GE(r.value, 0) << r.id;
        }
    }
}
