// The two extra launcher scenes in a real window under Xvfb: the range's drawn arc follows the
// launcher's preview points, and the cup toss shows its dots while a drag lasts and not after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "extras/Ball.h"
#include "extras/DragLauncher.h"
#include "extras/Trajectory.h"
#include "extras/projectilem.h"
#include "platform/core/SceneManager.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {
namespace {
// Of the given world points, those whose pixel (or one beside it) differs between two pictures.
int pointsChanged(const Picture& a, const Picture& b, const std::vector<Vector3>& points) {
    int n = 0;
    for (const Vector3& w : points) {
        const Vector3 s = Camera::main()->worldToScreenPoint(w);
        bool changed = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                changed = changed || distance(a.pixel(int(s.x) + dx, int(s.y) + dy),
                                              b.pixel(int(s.x) + dx, int(s.y) + dy)) > 60;
        n += changed;
    }
    return n;
}

class ExtrasWindowTest : public ::testing::Test {
  protected:
    void open(const char* scene) {
        RunOptions options;
        options.dataDir = dir.path();
        options.scene = scene;
        runtime = std::make_unique<GameRuntime>(options);
        ASSERT_TRUE(runtime->start());
        WindowConfig config;
        config.vsync = false;
        if (!runner.open(runtime->app(), config)) GTEST_SKIP() << "no display could be opened for a window";
        for (int k = 0; k < 5; ++k) runner.frame(runtime->app(), true);
    }
    Picture frame() {
        runner.frame(runtime->app(), true);
        return runner.lastFrame();
    }
    void keep(const Picture& p, const char* name) {
        if (std::getenv("TOPPLE_KEEP_PICTURES")) p.writePng(std::filesystem::temp_directory_path() / name);
    }
    void pointAt(const Vector3& world) {
        const Vector3 s = Camera::main()->worldToScreenPoint(world);
        runtime->app().system<InputSystem>()->pushPointer(s.x, s.y);
    }

    TempDir dir;
    std::unique_ptr<GameRuntime> runtime;
    WindowRunner runner;
};
}  // namespace

TEST_F(ExtrasWindowTest, TheRangeDrawsTheArcAlongThePreviewPoints) {
    open("RangeScene");
    if (IsSkipped() || HasFatalFailure()) return;
    auto* launcher = SceneManager::activeScene().findObjectOfType<projectilem>();
    ASSERT_NE(launcher, nullptr);
    pointAt(launcher->shootPoint->position() + Camera::main()->transform().right() * 0.8f);
    frame();
    const Picture with = frame();
    keep(with, "topple-range.png");
    // Midpoints of the arc's segments, where the ribbon lies whatever its ends do.
    const std::vector<Vector3> arc = launcher->lineVisual->worldPositions();
    ASSERT_EQ(arc.size(), static_cast<size_t>(launcher->lineSegment));
    // The arc comes down again into the picture, where the shell would strike.
    const Vector3 end = Camera::main()->worldToScreenPoint(arc.back());
    EXPECT_TRUE(end.x >= 0 && end.x <= with.width && end.y >= 0 && end.y <= with.height)
        << end.x << " " << end.y;
    // Midpoints of the segments in the picture (the top of the lob rises above it).
    std::vector<Vector3> middles;
    for (size_t i = 1; i + 1 < arc.size(); ++i) {
        const Vector3 m = (arc[i] + arc[i + 1]) * 0.5f;
        const Vector3 s = Camera::main()->worldToScreenPoint(m);
        if (s.x > 4 && s.x < with.width - 4 && s.y > 4 && s.y < with.height - 4) middles.push_back(m);
    }
    EXPECT_GE(middles.size(), 6u);
    launcher->lineVisual->setEnabled(false);
    const Picture without = frame();
    EXPECT_EQ(pointsChanged(with, without, middles), int(middles.size()));
}

TEST_F(ExtrasWindowTest, TheCupTossShowsItsDotsWhileADragLastsAndNotAfter) {
    open("CupScene");
    if (IsSkipped() || HasFatalFailure()) return;
    auto* game = SceneManager::activeScene().findObjectOfType<DragLauncher>();
    ASSERT_NE(game, nullptr);
    auto* input = runtime->app().system<InputSystem>();
    const Vector3 ball = game->ball->pos();
    pointAt(ball);
    input->pushButton(true);
    frame();
    for (int k = 1; k <= 4; ++k) {
        pointAt(ball + Vector3(-0.2f, -0.77f, 0) * float(k));
        frame();
    }
    const Picture dragging = frame();
    keep(dragging, "topple-cup-drag.png");
    std::vector<Vector3> dots;
    for (const Transform* t : game->trajectory->dotsList)
        if (t->localScale().x >= 0.3f) dots.push_back(t->position());  // the larger ones, a few pixels wide
    ASSERT_GE(dots.size(), 5u);
    input->pushButton(false);
    frame();
    // The ball has left the tee and flies; the dots are gone from where they stood.
    const Picture released = frame();
    keep(released, "topple-cup-released.png");
    EXPECT_EQ(pointsChanged(dragging, released, dots), int(dots.size()));
    EXPECT_FALSE(game->trajectory->dotsParent->activeInHierarchy());
}

}  // namespace topple::test
