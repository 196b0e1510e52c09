// Where the program looks for its assets, in which order, and what it says when a place fails.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/AssetFolder.h"
#include "platform/core/Resources.h"
#include "support/EnvVar.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;
using platform::AssetFolder;
using topple::testing::EnvVar;
using topple::testing::ScratchDir;

namespace {
// Writes the smallest tree these tests count as assets: a Buildings folder with 0.json in it. The
// stream is a temporary, so the file is closed before the function returns.
void makeAssets(const fs::path& folder) {
    fs::create_directories(folder / "Buildings");
    std::ofstream(folder / "Buildings" / "0.json") << "{}";
}
}  // namespace

TEST(AssetFolderTest, TheVariableComesFirstThenTheFolderBesideTheProgramThenTheSourceTree) {
    ScratchDir assets;
    makeAssets(assets.path());
    EnvVar env("TOPPLE_ASSETS", assets.str().c_str());
    const auto places = AssetFolder::places();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].folder, assets.path());
    EXPECT_EQ(places[0].source, "TOPPLE_ASSETS");
    // The expected path is normalised because paths compare element by element: from /opt/bin the
    // place must read /opt/share/games/topple, with no ".." left in it.
    EXPECT_EQ(places[1].folder, (AssetFolder::programFolder() / "../share/games/topple").lexically_normal());
    EXPECT_EQ(places[1].source, "beside the program");
    EXPECT_EQ(places[2].folder, fs::path(TOPPLE_SOURCE_DIR) / "assets");
    // The first place that holds assets wins, so the two later ones have no say here, and
    // Resources must settle on the same root.
    EXPECT_EQ(AssetFolder::find(), assets.path());
    EXPECT_EQ(platform::Resources::root(), assets.path());
    EXPECT_EQ(AssetFolder::ignoredVariableMessage(), "");
}

TEST(AssetFolderTest, APlaceWithoutTheAssetsIsPassedOverAndSaidSo) {
    ScratchDir empty;
    EnvVar env("TOPPLE_ASSETS", empty.str().c_str());
    EXPECT_FALSE(AssetFolder::holdsAssets(empty.path()));
    // Holds only while the folder beside the program has no assets either, since that place comes
    // before the source tree.
    EXPECT_EQ(AssetFolder::find(), fs::path(TOPPLE_SOURCE_DIR) / "assets");
    const std::string passedOver = AssetFolder::ignoredVariableMessage();
    EXPECT_NE(passedOver.find("TOPPLE_ASSETS=" + empty.str()), std::string::npos) << passedOver;

    // The line for no folder at all names every place and why it was looked at.
    const std::string line = AssetFolder::notFoundMessage();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    for (const auto& place : AssetFolder::places())
        EXPECT_NE(line.find(place.folder.string() + " (" + place.source + ")"), std::string::npos) << line;
    EXPECT_EQ(line.find("TOPPLE_ASSETS can name"), std::string::npos) << "the variable is set";
}

TEST(AssetFolderTest, WithoutTheVariableTheLineSaysItCanNameTheFolder) {
    EnvVar env("TOPPLE_ASSETS", nullptr);
    // A null value leaves the variable unset, so its place drops out of the list and only the
    // program's neighbour and the source tree remain.
    EXPECT_EQ(AssetFolder::places().size(), 2u);
    EXPECT_EQ(AssetFolder::ignoredVariableMessage(), "");
    EXPECT_NE(AssetFolder::notFoundMessage().find("TOPPLE_ASSETS can name the folder"), std::string::npos);
}
