// The catalogue's JSON form matches the records it describes.
#include <gtest/gtest.h>

#include "catalogue/Catalogue.h"
#include "catalogue/CatalogueJson.h"
#include "catalogue/HandleStages.h"
#include "platform/core/Application.h"

namespace topple {
namespace {

// Compares the JSON form of the catalogue with the records it is built from. Called without an
// argument, catalogueJson describes the catalogue of the current run, which lasts as long as the
// Application object; given a Catalogue, it describes that one.
TEST(CatalogueJsonTest, DescribesEveryBuildingAndStageWithRecordIdentity) {
    const platform::Application run;
    const nlohmann::json json = catalogueJson();
    ASSERT_EQ(json.at("buildings").size(), 54u);
    ASSERT_EQ(json.at("stages").size(), 400u);
    // Comparing the whole object also catches an extra or a missing key.
    EXPECT_EQ(json["buildings"][7],
              (nlohmann::json{{"name", "7"}, {"treeStars", 10}, {"twoStars", 15}, {"bulletNumber", 20}}));

    for (int i = 0; i < HandleStages::stageCount; ++i) {
        const nlohmann::json& s = json["stages"][static_cast<std::size_t>(i)];
        const StageModel& stage = *HandleStages::listStages()[static_cast<std::size_t>(i)];
        SCOPED_TRACE("stage " + std::to_string(i));
        EXPECT_EQ(s.at("index"), i);
        EXPECT_EQ(s.at("buildings").size(), static_cast<std::size_t>(stage.buildingCount()));
        EXPECT_EQ(s.at("bulletNumber"), stage.bulletNumber);
        EXPECT_EQ(s.at("treeStars"), stage.treeStars);
        EXPECT_EQ(s.at("twoStars"), stage.twoStars);
        EXPECT_EQ(s.at("backgroundNumber"), stage.backgroundNumber);
        // Sharing leaves no shift behind: stage 44 reports record 21, while stage 45 still reports
        // 45.
        EXPECT_EQ(s.at("record"), i == 44 ? 21 : i);
    }
    EXPECT_EQ(json["stages"][254]["buildings"], (nlohmann::json{5, 11, 5}));
    EXPECT_EQ(json["stages"][338]["buildings"], (nlohmann::json{48, 50, 52, 0}));
}

TEST(CatalogueJsonTest, DescribesAFreshCatalogueWithItsOwnDraws) {
    const platform::Application run;
    // This catalogue takes its own background draws, so describing the run's catalogue by mistake
    // would show up as different numbers.
    const Catalogue fresh;
    const nlohmann::json json = catalogueJson(fresh);
    for (int i = 0; i < Catalogue::stageCount; ++i)
        EXPECT_EQ(json["stages"][static_cast<std::size_t>(i)]["backgroundNumber"],
                  fresh.stages()[static_cast<std::size_t>(i)]->backgroundNumber);
}

TEST(CatalogueJsonTest, OutsideARunDescribesTheCatalogueOfARunWithTheDefaultSeed) {
    // Must be taken before the Application below exists, or both sides would come from the same
    // run.
    const nlohmann::json outside = catalogueJson();
    const platform::Application run;
    EXPECT_EQ(outside, catalogueJson());
}

}  // namespace
}  // namespace topple
