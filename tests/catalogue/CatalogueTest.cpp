// The level catalogue: shot and star limits, stage sums, record sharing and background draws.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue/Catalogue.h"
#include "catalogue/HandleStages.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace topple {
namespace {

// The catalogue and its random source belong to a run: each test has one.
class RunFixture : public ::testing::Test {
    // As a fixture member it is built before the test body and destroyed after it, so the run's
    // catalogue and random source are there throughout.
    platform::Application app;
};
class BatimentModelTest : public RunFixture {};
class HandleStagesTest : public RunFixture {};
class CatalogueTest : public RunFixture {};
class StageModelTest : public RunFixture {};

// The reference points into the run's catalogue and is good only while that run lasts. The number
// is not checked against the range 0 to 53.
const BatimentModel& buildingAt(int number) {
    return HandleStages::buildings()[static_cast<std::size_t>(number)];
}
const StageModel& stageAt(int index) {
    return *HandleStages::listStages()[static_cast<std::size_t>(index)];
}

// Reads the numbers back from the building names, in place order; a building used twice appears
// twice. std::stoi throws on a name that does not start with a number.
std::vector<int> buildingNumbers(const StageModel& stage) {
    std::vector<int> numbers;
    for (int place = 0; place < stage.buildingCount(); ++place)
        numbers.push_back(std::stoi(stage.building(place)->nameBatiment));
    return numbers;
}

TEST_F(BatimentModelTest, ConstructorTakesNameThenThreeStarThenTwoStarThenShots) {
    // Three different limits, so two swapped parameters would show.
    const BatimentModel b("7", 10, 15, 20);
    EXPECT_EQ(b.nameBatiment, "7");
    EXPECT_EQ(b.treeStars, 10);
    EXPECT_EQ(b.twoStars, 15);
    EXPECT_EQ(b.bulletNumber, 20);
}

TEST_F(HandleStagesTest, BuildingsAreNumberedInOrderWithStrictlyRisingLimits) {
    for (int n = 0; n < HandleStages::buildingCount; ++n) {
        const BatimentModel& b = buildingAt(n);
        SCOPED_TRACE("building " + std::to_string(n));
        EXPECT_EQ(b.nameBatiment, std::to_string(n));
        EXPECT_LT(b.treeStars, b.twoStars);
        EXPECT_LT(b.twoStars, b.bulletNumber);
    }
}

TEST_F(HandleStagesTest, EveryStageSumsItsBuildingsWithStrictlyRisingLimits) {
    for (int i = 0; i < HandleStages::stageCount; ++i) {
        const StageModel& s = stageAt(i);
        SCOPED_TRACE("stage " + std::to_string(i));
        ASSERT_NE(s.batiment1, nullptr);
        int shots = 0, three = 0, two = 0;
        for (int place = 0; place < s.buildingCount(); ++place) {
            const BatimentModel* b = s.building(place);
            // Fatal, because the following lines read through the pointer.
            ASSERT_NE(b, nullptr);
            // Every building reference points at the catalogue's own record of that number.
            EXPECT_EQ(b, &buildingAt(std::stoi(b->nameBatiment)));
            shots += b->bulletNumber;
            three += b->treeStars;
            two += b->twoStars;
        }
        // For example stage 52 joins building 2 (5, 8 and 11) with building 3 (1, 2 and 4), which
        // gives 6 for three stars, 10 for two stars and 15 shots.
        EXPECT_EQ(s.bulletNumber, shots);
        EXPECT_EQ(s.treeStars, three);
        EXPECT_EQ(s.twoStars, two);
        // Adding strictly rising limits keeps them strictly rising, but a stage without buildings
        // would have 0 three times and fail here.
        EXPECT_LT(s.treeStars, s.twoStars);
        EXPECT_LT(s.twoStars, s.bulletNumber);
    }
}

// The fields follow the order of the example rows: index, buildings, shots, three-star limit,
// two-star limit.
struct StageExample {
    int index;
    std::vector<int> buildings;
    int bulletNumber;
    int treeStars;
    int twoStars;
};

TEST_F(HandleStagesTest, StagesMatchTheLevelDesignExamples) {
    // The rows can be checked against each other. Building 3 alone (stage 0) has 4 shots, so stage
    // 52 with 15 leaves 11 for building 2. Building 4 alone (stage 370) has 7, so stage 104 with
    // 28 leaves 10 for building 0.
    const StageExample examples[] = {
        {0, {3}, 4, 1, 2},
        {21, {53}, 15, 10, 13},
        {44, {53}, 15, 10, 13},
        {51, {7}, 20, 10, 15},
        {52, {2, 3}, 15, 6, 10},
        {63, {24, 47}, 28, 15, 21},
        {104, {0, 2, 4}, 28, 12, 19},
        {254, {5, 11, 5}, 26, 11, 17},  // a building twice counts twice
        {326, {0, 6, 12, 18}, 36, 15, 25},
        {338, {48, 50, 52, 0}, 40, 22, 31},
        {370, {4}, 7, 2, 4},
        {371, {8}, 14, 7, 10},
        {399, {51, 43, 15, 47}, 52, 26, 38},
    };
    for (const StageExample& e : examples) {
        SCOPED_TRACE("stage " + std::to_string(e.index));
        const StageModel& s = stageAt(e.index);
        EXPECT_EQ(buildingNumbers(s), e.buildings);
        EXPECT_EQ(s.buildingCount(), static_cast<int>(e.buildings.size()));
        EXPECT_EQ(s.bulletNumber, e.bulletNumber);
        EXPECT_EQ(s.treeStars, e.treeStars);
        EXPECT_EQ(s.twoStars, e.twoStars);
    }
}

TEST_F(HandleStagesTest, StagesHaveOneToFourBuildingsInTheDesignedNumbers) {
    // Indexed by building count, 0 to 4; slot 0 is there to catch stages without a building. The
    // expected counts add up to 400: 54 + 107 + 167 + 72.
    int byCount[5] = {};
    for (int i = 0; i < HandleStages::stageCount; ++i) ++byCount[stageAt(i).buildingCount()];
    EXPECT_EQ(byCount[0], 0);
    EXPECT_EQ(byCount[1], 54);
    EXPECT_EQ(byCount[2], 107);
    EXPECT_EQ(byCount[3], 167);
    EXPECT_EQ(byCount[4], 72);
}

TEST_F(HandleStagesTest, Building52NeverStandsAloneAndBuilding53AloneOnlyAtTheSharedRecord) {
    std::vector<int> alone53;
    for (int i = 0; i < HandleStages::stageCount; ++i) {
        if (stageAt(i).buildingCount() != 1) continue;
        const std::string& name = stageAt(i).batiment1->nameBatiment;
        EXPECT_NE(name, "52") << "stage " << i;
        if (name == "53") alone53.push_back(i);
    }
    // Indices are collected in rising order, so the vectors can be compared directly. The shared
    // record is met twice, once under each index.
    EXPECT_EQ(alone53, (std::vector<int>{21, 44}));
}

TEST_F(HandleStagesTest, Indices21And44ShareOneRecordAndEveryOtherIndexHasItsOwn) {
    const auto& stages = HandleStages::listStages();
    EXPECT_EQ(stages[21], stages[44]);
    // Holds addresses, so two separate records with equal content would still count as two.
    std::set<const StageModel*> others;
    for (int i = 0; i < HandleStages::stageCount; ++i)
        if (i != 44) others.insert(stages[static_cast<std::size_t>(i)]);
    EXPECT_EQ(others.size(), 399u);
    // There is one record fewer than there are indices, yet record numbers are not closed up:
    // index 399 has record 399.
    EXPECT_EQ(HandleStages::catalogue().recordCount(), 399);
    for (int i = 0; i < HandleStages::stageCount; ++i)
        EXPECT_EQ(HandleStages::catalogue().recordIndex(i), i == 44 ? 21 : i) << "stage " << i;
}

TEST_F(HandleStagesTest, BackgroundsAreZeroToThreeAndStayPutWithinARun) {
    std::vector<int> first;
    for (int i = 0; i < HandleStages::stageCount; ++i) {
        const int background = stageAt(i).backgroundNumber;
        EXPECT_GE(background, 0) << "stage " << i;
        EXPECT_LE(background, 3) << "stage " << i;
        first.push_back(background);
    }
    // Drawing more numbers must not disturb the stages already built.
    for (int k = 0; k < 100; ++k) platform::Random::range(0, 4);
    for (int i = 0; i < HandleStages::stageCount; ++i)
        EXPECT_EQ(stageAt(i).backgroundNumber, first[static_cast<std::size_t>(i)]) << "stage " << i;
}

// One entry per stage index, so the shared record's background appears at both 21 and 44.
std::vector<int> backgrounds(const Catalogue& catalogue) {
    std::vector<int> result;
    for (const StageModel* s : catalogue.stages()) result.push_back(s->backgroundNumber);
    return result;
}

TEST_F(CatalogueTest, EachRecordDrawsItsBackgroundOnceInIndexOrder) {
    platform::Random::seed(1234);
    std::vector<int> expected;
    // Replays by hand what the constructor should draw: one number from 0 to 3 for each of the 399
    // records.
    for (int record = 0; record < 399; ++record) expected.push_back(platform::Random::range(0, 4));
    // The 400th draw of this seed marks where the random sequence must stand once a catalogue has
    // been built.
    const int afterBuild = platform::Random::range(0, 4);

    // Seeding again restarts the same sequence, so the constructor sees the draws recorded above.
    platform::Random::seed(1234);
    const Catalogue catalogue;
    // The shared record draws once: index 44 shows index 21's draw and takes none of its own.
    EXPECT_EQ(platform::Random::range(0, 4), afterBuild);
    std::vector<int> byIndex = backgrounds(catalogue);
    EXPECT_EQ(byIndex[44], byIndex[21]);
    // Removing the second showing of the shared record lines the lists up: index 45 moves to
    // position 44, where the draw for the 45th record is expected.
    byIndex.erase(byIndex.begin() + 44);
    EXPECT_EQ(byIndex, expected);
}

TEST_F(CatalogueTest, SameSeedGivesSameBackgroundsAndOtherSeedsVaryThem) {
    platform::Random::seed(77);
    const Catalogue a;
    // The same seed must be set again, because building the first catalogue has moved the sequence
    // on.
    platform::Random::seed(77);
    const Catalogue b;
    platform::Random::seed(78);
    const Catalogue c;
    EXPECT_EQ(backgrounds(a), backgrounds(b));
    EXPECT_NE(backgrounds(a), backgrounds(c));
    // All four backgrounds are in use across 399 draws.
    const std::vector<int> drawn = backgrounds(a);
    // The set drops repeats, so it equals 0 to 3 only if each background was drawn at least once.
    EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()), (std::set<int>{0, 1, 2, 3}));
}

TEST_F(CatalogueTest, FreshCatalogueHasItsOwnRecordsWithTheSameContent) {
    // Built after the run has started, with draws of its own; the backgrounds may therefore differ
    // from the run's and are left out of the comparison.
    const Catalogue fresh;
    for (int i = 0; i < Catalogue::stageCount; ++i) {
        const StageModel& mine = *fresh.stages()[static_cast<std::size_t>(i)];
        const StageModel& run = stageAt(i);
        SCOPED_TRACE("stage " + std::to_string(i));
        // Compares addresses: equal content is expected, a shared object is not.
        EXPECT_NE(&mine, &run);
        // Its buildings are its own records too, not the run catalogue's.
        EXPECT_EQ(mine.batiment1,
                  &fresh.buildings()[static_cast<std::size_t>(std::stoi(run.batiment1->nameBatiment))]);
        EXPECT_EQ(buildingNumbers(mine), buildingNumbers(run));
        EXPECT_EQ(mine.bulletNumber, run.bulletNumber);
    }
}

TEST_F(StageModelTest, ConstructorsSumTheirBuildingsAndIgnoreTheBackgroundArgument) {
    // Each building's limits use a different decimal place, so a sum shows which buildings went
    // into it: 111 is a, b and c, and 2222 is all four.
    const BatimentModel a("0", 1, 2, 3), b("1", 10, 20, 30), c("2", 100, 200, 300), d("3", 1000, 2000, 4000);
    // 99 lies outside the background range 0 to 3, so it would be noticed below if the constructor
    // stored it.
    const StageModel one(&a, nullptr, nullptr, 99);
    const StageModel three(&a, &b, &c, 99);
    const StageModel four(&a, &b, &c, &d, 99);
    EXPECT_EQ(one.buildingCount(), 1);
    EXPECT_EQ(three.buildingCount(), 3);
    EXPECT_EQ(four.buildingCount(), 4);
    EXPECT_EQ(four.building(3), &d);
    // Places run from 0 to 3; a place outside them gives null instead of reading past the last
    // building.
    EXPECT_EQ(four.building(4), nullptr);
    EXPECT_EQ(four.building(-1), nullptr);
    EXPECT_EQ(one.bulletNumber, 3);
    EXPECT_EQ(three.treeStars, 111);
    EXPECT_EQ(four.twoStars, 2222);
    EXPECT_EQ(four.bulletNumber, 4333);
    for (const StageModel* s : {&one, &three, &four}) {
        EXPECT_GE(s->backgroundNumber, 0);
        EXPECT_LE(s->backgroundNumber, 3);
    }
}

TEST_F(StageModelTest, GapsBetweenBuildingsCloseUpSoCountAndSumsAgree) {
    const BatimentModel a("0", 1, 2, 3), b("1", 10, 20, 30);
    // Emptied before each case, so the message found afterwards comes from the constructor under
    // test and not from an earlier one.
    platform::Log::clear();
    // The building in the third place moves up to the second, and the shots are 3 + 30 = 33. The
    // gap is logged as an error, but the stage is still usable.
    const StageModel skipped(&a, nullptr, &b, 0);
    EXPECT_EQ(skipped.buildingCount(), 2);
    EXPECT_EQ(skipped.batiment2, &b);
    EXPECT_EQ(skipped.batiment3, nullptr);
    EXPECT_EQ(skipped.bulletNumber, 33);
    EXPECT_TRUE(platform::Log::contains("empty place", platform::LogLevel::Error));

    platform::Log::clear();
    // With the first two places empty, both buildings move forward by two, and the two-star limit
    // is 2 + 20 = 22.
    const StageModel noFirst(nullptr, nullptr, &a, &b, 0);
    EXPECT_EQ(noFirst.batiment1, &a);
    EXPECT_EQ(noFirst.batiment2, &b);
    EXPECT_EQ(noFirst.buildingCount(), 2);
    EXPECT_EQ(noFirst.twoStars, 22);
    EXPECT_TRUE(platform::Log::contains("without a first building", platform::LogLevel::Error));

    platform::Log::clear();
    // Even with no building at all the constructor finishes: the sums stay 0 and the error is only
    // logged.
    const StageModel empty(nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(empty.buildingCount(), 0);
    EXPECT_EQ(empty.bulletNumber, 0);
    EXPECT_TRUE(platform::Log::contains("without any building", platform::LogLevel::Error));
}

}  // namespace
}  // namespace topple
