// Render settings belong to their scene: what one scene sets (a stage's haze) never carries
// into the scene loaded after it.
#include "platform/render/RenderSettings.h"

#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"

using namespace platform;

TEST(RenderSettings, EachSceneStartsFromTheDefaultsWhateverTheSceneBeforeSet) {
    Application app;
    SceneManager::registerScene("Hazy", [](Scene& s) {
        RenderSettings& look = RenderSettings::of(s);
        look.fogStart = 150.0f;
        look.shadows = false;
        look.skyTop = {1, 0, 0};
    });
    SceneManager::registerScene("Plain", [](Scene&) {});
    const RenderSettings defaults;

    ASSERT_TRUE(app.start("Hazy"));
    EXPECT_EQ(RenderSettings::current().fogStart, 150.0f);
    EXPECT_FALSE(RenderSettings::current().shadows);
    EXPECT_EQ(&RenderSettings::current(), &RenderSettings::of(app.activeScene()));

    SceneManager::loadScene("Plain");
    app.runFrame();
    ASSERT_EQ(app.activeScene().name(), "Plain");
    EXPECT_EQ(RenderSettings::current().fogStart, defaults.fogStart);
    EXPECT_EQ(RenderSettings::current().shadows, defaults.shadows);
    EXPECT_EQ(RenderSettings::current().skyTop, defaults.skyTop);

    // Loading the hazy scene again builds it again, haze and all.
    SceneManager::loadScene("Hazy");
    app.runFrame();
    EXPECT_EQ(RenderSettings::current().fogStart, 150.0f);
}
