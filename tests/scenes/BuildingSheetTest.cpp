// The developer's sheet of buildings: every template stands in it, captioned, inside the picture,
// and the tall rows leave room for the ones above them.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Screen.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "scenes/BuildingSheet.h"
#include "support/MenuRun.h"

namespace topple::test {
namespace {
using platform::SceneManager;

// Loads the sheet scene once, then walks the 54 buildings in index order, nine to a row. For each
// one it projects the collider boxes of its pieces to the screen and gathers the lowest and
// highest points they reach. Those extremes are compared with what the earlier row left in
// `rowBottom`, so the ascending order of the loop matters. The caption is checked last, against
// the name in the building's own JSON resource.
TEST(BuildingSheetTest, EveryBuildingStandsInsideThePictureUnderItsOwnCaption) {
    MenuRun run(buildingSheetSceneName);
    const platform::Camera* camera = platform::Camera::main();
    ASSERT_TRUE(camera);
    // One entry per row, 54 / 9 = 6. The huge start value lets the first building of a row replace
    // it through `std::min`.
    std::vector<float> rowBottom(6, 1e9f);  // screen y grows upwards
    for (int n = 0; n < 54; ++n) {
        const std::string id = std::to_string(n);
        const platform::GameObject* anchor = SceneManager::find("Building" + id);
        ASSERT_TRUE(anchor) << n;
        ASSERT_EQ(anchor->transform().childCount(), 1) << n;
        const platform::Transform& building = *anchor->transform().child(0);
        ASSERT_GT(building.childCount(), 0) << n;
        // The picture holds every piece's bounds.
        float lowest = 1e9f, highest = -1e9f;
        for (int k = 0; k < building.childCount(); ++k) {
            const auto* collider = building.child(k)->gameObject().getComponent<platform::Collider>();
            ASSERT_TRUE(collider);
            const platform::Bounds box = collider->bounds();
            // The three low bits of `corner` pick max or min per axis: 5 is binary 101, so it
            // takes max x, min y and max z.
            for (int corner = 0; corner < 8; ++corner) {
                const platform::Vector3 p = camera->worldToScreenPoint({corner & 1 ? box.max.x : box.min.x,
                                                                        corner & 2 ? box.max.y : box.min.y,
                                                                        corner & 4 ? box.max.z : box.min.z});
                EXPECT_GE(p.x, 0) << n;
                EXPECT_LE(p.x, platform::Screen::width()) << n;
                EXPECT_GE(p.y, 0) << n;
                EXPECT_LE(p.y, platform::Screen::height()) << n;
                lowest = std::min(lowest, p.y);
                highest = std::max(highest, p.y);
            }
        }
        // Each building stands wholly below the row above it.
        const int row = n / 9;
        if (row > 0) {
            // Row 0 is complete by the time n reaches 9, so buildings 9 to 17 are held against the
            // lowest point of all of 0 to 8, not just the one directly above.
            EXPECT_LT(highest, rowBottom[row - 1]) << n;
        }
        rowBottom[row] = std::min(rowBottom[row], lowest);
        const auto file = platform::Resources::loadJson("Buildings/" + id);
        ASSERT_TRUE(file);
        const platform::GameObject* caption = SceneManager::find("Canvas/Caption" + id);
        ASSERT_TRUE(caption) << n;
        EXPECT_EQ(caption->getComponent<platform::Text>()->text,
                  id + " " + (*file)["name"].get<std::string>());
    }
}

}  // namespace
}  // namespace topple::test
