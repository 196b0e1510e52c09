// A window that draws only what changes: frames that would draw the picture already shown are
// not drawn, and every kind of change (a moved mesh, a new text, a new size, a lost picture)
// is drawn in its own frame. And the frame cap holds the time between frames.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/core/SceneManager.h"
#include "platform/render/GLRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/WindowFixture.h"

using namespace platform;

namespace {
constexpr int W = 200, H = 320;

void buildScene(Scene& s) {
    window_test::addBoxOnGround(s, {0, 0.5f, 0});
    GameObject& canvas = s.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    GameObject& label = s.createObject("Label", &canvas.transform());
    auto& rt = label.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0.5f, 1.0f};
    rt.anchoredPosition = {0, -40};
    rt.sizeDelta = {180, 50};
    label.addComponent<Text>("3 / 12").fontSize = 30;
}

class StillFrameWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::registerScene("StillScene", buildScene);
        window.config.drawOnlyChanges = true;
        if (!window.open()) GTEST_SKIP() << "no display could be opened: " << window_test::Window::lastLine();
        ASSERT_TRUE(window.app.start("StillScene"));
    }
    long drawn() { return window.runner.renderer()->framesDrawn(); }
    // Frames run, and how many of them were drawn.
    long framesDrawnOf(int frames) {
        const long before = drawn();
        for (int i = 0; i < frames; ++i) window.frame();
        return drawn() - before;
    }

    window_test::Window window{W, H};
};

}  // namespace

TEST_F(StillFrameWindowTest, OnlyFramesThatChangeThePictureAreDrawn) {
    EXPECT_EQ(framesDrawnOf(1), 1) << "the first frame is drawn";
    const Picture first = window.runner.lastFrame();
    EXPECT_EQ(framesDrawnOf(10), 0) << "nothing moved";
    const Picture still = window.runner.lastFrame();
    EXPECT_EQ(still.rgba, first.rgba) << "the picture kept is the one shown";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    Scene& s = window.app.activeScene();
    const Change changes[] = {
        {"a mesh moved",
         [&] {
             s.find("box")->transform().setPosition({0.4f, 0.5f, 0});
         }},
        {"a text changed", [&] { s.find("Canvas/Label")->getComponent<Text>()->text = "4 / 12"; }},
        {"a text's colour changed",
         [&] {
             s.find("Canvas/Label")->getComponent<Text>()->color = {1, 0, 0, 1};
         }},
        {"the window lost its picture", [&] { window.runner.renderer()->redraw(); }},
        {"the picture's size changed", [&] { window.runner.renderer()->resize(W + 40, H); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(framesDrawnOf(1), 1) << c.what;
        EXPECT_EQ(framesDrawnOf(5), 0) << c.what << ", then nothing more";
    }
    const Picture moved = window.runner.lastFrame();
    EXPECT_NE(moved.rgba, first.rgba);
}

TEST_F(StillFrameWindowTest, EveryFrameIsDrawnWhenAskedToDrawThemAll) {
    window.runner.renderer()->setDrawingOnlyChanges(false);
    EXPECT_EQ(framesDrawnOf(6), 6);
}

TEST_F(StillFrameWindowTest, TheCapKeepsItsTimeBetweenFrameStarts) {
    EXPECT_GT(window.runner.frameCap(), 0) << "a window is capped unless asked otherwise";
    const auto start = std::chrono::steady_clock::now();
    window.runner.run(window.app, {.frames = 13});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Twelve waits of at least a period each; no upper bound (machines are noisy).
    EXPECT_GE(seconds, 12.0 / window.runner.frameCap() - 1e-3);
}
