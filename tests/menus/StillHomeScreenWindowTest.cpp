// The home screen left alone in a window that draws only changes: once the sign-in notice has
// gone and the banner is up, nothing moves, so no frame is drawn until a control is touched.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/render/GLRenderer.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "support/ScratchDir.h"

using namespace platform;

TEST(StillHomeScreenWindowTest, ALeftAloneHomeScreenDrawsNothingUntilTouched) {
    topple::testing::ScratchDir dir;
    topple::RunOptions options;
    options.dataDir = dir.path();
    options.seed = 1;
    options.scene = "HomeSene";
    topple::GameRuntime runtime(options);
    ASSERT_TRUE(runtime.start());
    WindowRunner runner;
    WindowConfig config;
    config.vsync = false;
    config.drawOnlyChanges = true;
    if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    Application& app = runtime.app();
    const auto frames = [&](int n) {
        const long before = runner.renderer()->framesDrawn();
        for (int i = 0; i < n; ++i) runner.frame(app, true);
        return runner.renderer()->framesDrawn() - before;
    };
    EXPECT_GT(frames(300), 0) << "the screen, the sign-in notice and the banner are drawn";  // 5 s
    EXPECT_EQ(frames(120), 0) << "two seconds of a still home screen";

    // A press on Play tints it: drawn at once.
    const GameObject* play = SceneManager::find("Canvas/PlayButton");
    ASSERT_NE(play, nullptr);
    const Rect r = play->getComponent<RectTransform>()->screenRect();
    app.system<InputSystem>()->pushPointer(r.x + r.width / 2, r.y + r.height / 2);
    app.system<InputSystem>()->pushButton(true);
    EXPECT_EQ(frames(1), 1) << "the pressed control is drawn in the frame of the press";
}
