// countchilds publishes its object's direct children, grandchildren not counted, as the level's
// piece count as soon as the object exists.
#include "destruction/countchilds.h"

#include <gtest/gtest.h>

#include "level/manager.h"
#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"

using namespace platform;

TEST(countchildsTest, ThePieceCountIsTheDirectChildrenAtCreation) {
    for (const int children : {0, 1, 7}) {
        SCOPED_TRACE(children);
        Application app;
        topple::manager::buildingparts = -1;
        SceneManager::registerScene("Building", [children](Scene& s) {
            GameObject& root = s.createObject("building");
            for (int k = 0; k < children; ++k) {
                GameObject& piece = s.createObject("piece", &root.transform());
                s.createObject("detail", &piece.transform());  // a grandchild is no piece
            }
            root.addComponent<topple::countchilds>();
        });
        ASSERT_TRUE(app.start("Building"));
        EXPECT_EQ(topple::manager::buildingparts, children);  // at awake, before any frame
    }
}
