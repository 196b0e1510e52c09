// The stage list drawn in a real window under Xvfb: earned stars show in gold over their places,
// a locked cell is dimmed under its padlock, and nothing gold shows where no star was earned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/WindowRunner.h"
#include "progress/Constantes.h"
#include "scenes/GameRuntime.h"
#include "support/PixelCount.h"
#include "support/RunProgram.h"

using namespace platform;

namespace topple::test {
namespace {

struct Rgb {
    int r, g, b;
};
Rgb rgb(std::uint32_t p) {
    return {int(p >> 24) & 255, int(p >> 16) & 255, int(p >> 8) & 255};
}
bool isGold(std::uint32_t p) {
    const Rgb c = rgb(p);
    return c.r > 200 && c.g > 150 && c.b < 110;
}
int brightness(std::uint32_t p) {
    const Rgb c = rgb(p);
    return c.r + c.g + c.b;
}

// A part of stage index i's cell by path below the cell's face.
Rect partOf(int i, const std::string& path) {
    const GameObject* button = SceneManager::find(std::to_string(i));
    EXPECT_NE(button, nullptr) << "stage index " << i;
    if (!button) return {};
    Transform* t = button->transform().parent()->child(0)->find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->gameObject().getComponent<RectTransform>()->screenRect() : Rect{};
}

}  // namespace

TEST(LevelsSceneWindowTest, EarnedStarsShowInGoldAndLockedCellsAreDimmedUnderAPadlock) {
    TempDir dir;
    RunOptions options;
    options.dataDir = dir.path();
    options.scene = "LevelsScene";
    GameRuntime runtime(options);
    auto& store = ProgressStore::current();
    store.setInt(Constantes::CURRENT_LEVEL, 2);
    store.setInt(Constantes::starsLevelKey(0), 3);
    store.setInt(Constantes::starsLevelKey(1), 1);
    store.setInt(Constantes::starsLevelKey(3), 3);  // a locked stage: its stars stay hidden
    ASSERT_TRUE(runtime.start());
    WindowRunner runner;
    WindowConfig config;
    config.vsync = false;
    if (!runner.open(runtime.app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    for (int k = 0; k < 30; ++k) runner.frame(runtime.app(), true);
    const Picture p = runner.lastFrame();
    if (std::getenv("TOPPLE_KEEP_PICTURES"))
        p.writePng(std::filesystem::temp_directory_path() / "topple-levels.png");

    for (const char* star : {"Stars/stars1", "Stars/stars2", "Stars/stars3"}) {
        SCOPED_TRACE(star);
        const Rect r = partOf(0, star);
        EXPECT_GT(count(p, r, isGold), r.width * r.height / 4) << "three stars earned";
        EXPECT_EQ(count(p, partOf(2, star), isGold), 0) << "the current stage has none yet";
        EXPECT_EQ(count(p, partOf(3, star), isGold), 0) << "a locked stage shows none";
    }
    EXPECT_GT(count(p, partOf(1, "Stars/stars2"), isGold), 0);
    EXPECT_EQ(count(p, partOf(1, "Stars/stars1"), isGold), 0);

    // The lock darkens the face around its bright padlock.
    const Rect openFace = partOf(2, "number"), lockedFace = partOf(3, "number");
    const auto bright = [](std::uint32_t px) { return brightness(px) > 600; };
    EXPECT_GT(count(p, openFace, bright), openFace.width * openFace.height / 2);
    EXPECT_LT(count(p, lockedFace, bright), lockedFace.width * lockedFace.height / 10);
    const Rect padlock = partOf(3, "Lock/Padlock");
    EXPECT_GT(count(p, padlock, bright), padlock.width * padlock.height / 2);
}

}  // namespace topple::test
