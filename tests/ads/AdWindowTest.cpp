// The ads as a player sees them, drawn in a real window under Xvfb: the watch-video button on the
// out-of-shots panel, the house-advert video with its countdown, and the banner at the bottom of
// the level scene and the home screen, under none of their controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ads/AdRun.h"
#include "platform/render/Picture.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/window/WindowRunner.h"
#include "support/PixelCount.h"

using namespace platform;

namespace topple::test {
namespace {

// Channels are signed ints so that near can subtract them without wrapping below zero.
struct Rgb {
    int r, g, b;
};
// Red sits in the top byte and the lowest byte is dropped: 0x1A213DFF gives 26, 33, 61, which is
// bannerInk.
Rgb rgb(std::uint32_t p) {
    return {int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255)};
}
// The limit is on the sum over the three channels, not on each: differences of 14, 12 and 9 add up
// to 35 and pass, while 20, 20 and 1 add up to 41 and fail.
bool near(Rgb a, Rgb b, int by = 40) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) <= by;
}
// Share of the pixels inside r (a margin in) close to the colour.
double share(const Picture& p, const Rect& r, Rgb colour) {
    return shareWhere(p, r, [&](std::uint32_t pixel) { return near(rgb(pixel), colour); }, {.inset = 3});
}
// A missing object records a failure and yields an empty rectangle, so the test runs on instead of
// reading through null. An object that is found must have a RectTransform.
Rect rectOf(const char* path) {
    const GameObject* o = SceneManager::find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<RectTransform>()->screenRect() : Rect{};
}
// The closest two, bannerInk and green, are 25 + 140 + 31 = 196 apart, so with near's default
// limit of 40 no pixel can count as both.
const Rgb bannerInk{26, 33, 61}, gold{255, 204, 46}, green{51, 173, 92};

class AdWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        run = std::make_unique<AdRun>();
        WindowConfig config;
        config.vsync = false;
        // The play has to exist before the window opens on its app. Skipping here also keeps the
        // test body from running, so a machine without a display reports a skip, not a failure.
        if (!runner.open(run->app(), config)) GTEST_SKIP() << "no display could be opened for a window";
    }
    Picture frames(int n) {
        for (int k = 0; k < n; ++k) runner.frame(run->app(), true);
        return runner.lastFrame();
    }
    // The condition is checked after a frame, so at least one is drawn even when it already holds.
    bool framesUntil(const std::function<bool()>& done, int most = 600) {
        for (int k = 0; k < most; ++k) {
            runner.frame(run->app(), true);
            if (done()) return true;
        }
        return false;
    }
    void keep(const Picture& p, const char* name) {
        if (std::getenv("TOPPLE_KEEP_PICTURES")) p.writePng(std::filesystem::temp_directory_path() / name);
    }
    // Every shown control of the scene lies wholly above the banner.
    void expectNoControlUnder(const Rect& banner) {
        int controls = 0;
        for (Button* button : SceneManager::activeScene().findObjectsOfType<Button>()) {
            if (!button->gameObject().activeInHierarchy()) continue;
            ++controls;
            // Screen y grows upwards, so a control's lower edge is held against the banner's top
            // edge, with half a pixel allowed for rounding.
            EXPECT_GE(button->rectTransform()->screenRect().y, banner.y + banner.height - 0.5f)
                << button->gameObject().path();
        }
        // Without this, a scene with no active button would pass unchecked.
        EXPECT_GT(controls, 0);
    }

    std::unique_ptr<AdRun> run;
    // Declared after run, so it is destroyed first, while the app it drew still exists.
    WindowRunner runner;
};

TEST_F(AdWindowTest, TheWatchVideoButtonOpensTheVideoWhoseCountdownRunsToItsReward) {
    ASSERT_TRUE(framesUntil([&] { return run->helper().canShowRewardedVideo(); }));
    run->runOutOfShots();
    const Picture panel = frames(3);
    ASSERT_TRUE(run->level().bullet_end->activeSelf());
    ASSERT_TRUE(run->level().wash_video->activeInHierarchy());
    keep(panel, "topple-ads-watch-button.png");
    EXPECT_GT(share(panel, run->level().wash_video->getComponent<RectTransform>()->screenRect(), green), 0.5);

    run->level().wachVideo();
    const Picture early = frames(12);
    keep(early, "topple-ads-video.png");
    auto* countdown = SceneManager::find("AdService/Video/Countdown")->getComponent<Text>();
    // quickAds makes the video one second long, so what is left after twelve frames still reads as
    // 1.
    EXPECT_EQ(countdown->text, "Reward in 1 s");
    EXPECT_LT(share(early, run->level().wash_video->getComponent<RectTransform>()->screenRect(), green), 0.05)
        << "the video covers the game";
    const double filledEarly = share(early, rectOf("AdService/Video/Track"), gold);
    const Picture late = frames(30);
    const double filledLate = share(late, rectOf("AdService/Video/Track"), gold);
    EXPECT_GT(filledLate, filledEarly + 0.2) << "the progress bar grows as the video runs";
    // Well into the video nothing has been paid yet; the shots come with its end.
    EXPECT_EQ(run->level().leftBullets(), 0);

    // The reward arrives while the video is still open, so its final texts are read before
    // closeVideo.
    ASSERT_TRUE(framesUntil([&] { return run->level().leftBullets() == 5; }, 120));
    const Picture done = frames(2);
    keep(done, "topple-ads-video-done.png");
    EXPECT_EQ(countdown->text, "Reward earned");
    EXPECT_EQ(SceneManager::find("AdService/Video/Close/Text")->getComponent<Text>()->text, "Close");
    run->service().closeVideo();
    const Picture after = frames(2);
    keep(after, "topple-ads-after-video.png");
    EXPECT_FALSE(run->level().bullet_end->activeSelf());
    EXPECT_EQ(run->level().left_bullets->text, "5");
}

TEST_F(AdWindowTest, TheBannerSitsAtTheBottomOfTheLevelSceneAndTheHomeScreenOverNoControl) {
    for (const char* scene : {"MainScene", "HomeSene"}) {
        SCOPED_TRACE(scene);
        // AdRun has already started MainScene, so just the home screen needs loading.
        if (std::string(scene) != "MainScene") SceneManager::loadScene(scene);
        ASSERT_TRUE(framesUntil([&] { return run->service().bannerOnScreen() != nullptr; }));
        const Picture p = frames(3);
        keep(p, std::string(scene) == "MainScene" ? "topple-ads-banner-level.png"
                                                  : "topple-ads-banner-home.png");
        const Rect banner = rectOf("AdService/Banner");
        EXPECT_NEAR(banner.y, 0.0f, 0.5f);
        EXPECT_NEAR(banner.x + banner.width / 2, p.width / 2.0f, 1.0f);
        // The ratio, 6.4, is compared instead of the size, so a banner scaled to 640 by 100 passes
        // too.
        EXPECT_NEAR(banner.width / banner.height, 320.0f / 50.0f, 0.01f);
        EXPECT_GT(share(p, banner, bannerInk), 0.6);
        expectNoControlUnder(banner);
    }
}

}  // namespace
}  // namespace topple::test
