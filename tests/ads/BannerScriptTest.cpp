// The banner component with the real local ad service: its request, its events' lines, a second
// request replacing the first view, and the scenes laying their controls out above it.
#include <gtest/gtest.h>

#include "ads/AdRun.h"
#include "menus/ExtrasMenu.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

using namespace platform;

namespace topple::test {
namespace {

TEST(BannerScriptTest, TheBannerIsRequestedWithTheNpaExtraAndTheVideosWithoutAny) {
    AdRun run;
    ASSERT_TRUE(run.runUntil([&] { return run.service().bannerOnScreen() != nullptr; }));
    int banners = 0, videos = 0;
    for (const auto& r : run.service().requests()) {
        if (r["kind"] == "banner") {
            ++banners;
            EXPECT_EQ(r["extras"], nlohmann::json({{"npa", "1"}}));
            EXPECT_EQ(r["unit"], run.banner().bannerIdAndroid);
        } else {
            ++videos;
            EXPECT_TRUE(r["extras"].empty());
            EXPECT_TRUE(r["keywords"].empty());
        }
    }
    EXPECT_EQ(banners, 1);
    EXPECT_EQ(videos, 2);  // the controller's and the banner's own, each loaded once
    EXPECT_EQ(run.service().bannerOnScreen(), run.banner().bannerView.load());
    EXPECT_EQ(run.service().bannerOnScreen()->size().width * 50,
              run.service().bannerOnScreen()->size().height * 320);
    EXPECT_EQ(AdRun::linesWith("Banner view recorded an impression."), 1);
    EXPECT_TRUE(Log::contains("Banner view loaded an ad with response : { adapter: topple-local-house-ads"));
}

TEST(BannerScriptTest, ASecondRequestDestroysTheFirstViewAndAtMostOneIsEverUp) {
    AdRun run;
    ASSERT_TRUE(run.runUntil([&] { return run.service().bannerOnScreen() != nullptr; }));
    BannerView* first = run.banner().bannerView.load();
    run.banner().RequestBannerAd();
    BannerView* second = run.banner().bannerView.load();
    EXPECT_NE(first, second);
    const auto history = run.service().history();
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history[history.size() - 2].value("name", ""), "destroyed");
    EXPECT_EQ(history.back().value("name", ""), "created");
    EXPECT_EQ(run.service().bannerOnScreen(), nullptr);  // the old one went, the new one is loading
    ASSERT_TRUE(run.runUntil([&] { return run.service().bannerOnScreen() != nullptr; }));
    EXPECT_EQ(run.service().bannerOnScreen(), second);
    EXPECT_EQ(AdRun::linesWith("Banner view recorded an impression."), 2);

    // Destroying twice is calm; the banner leaves the screen and the scenes get the room back.
    run.banner().DestroyBannerAd();
    run.banner().DestroyBannerAd();
    run.app().runFrame();
    EXPECT_EQ(run.service().bannerOnScreen(), nullptr);
    EXPECT_EQ(Canvas::bottomInset(), 0.0f);
    EXPECT_EQ(run.count("banner", "name", "destroyed"), 2);
}

TEST(BannerScriptTest, ClickingTheBannerOpensAndClosesItsPageWithTheirLines) {
    AdRun run;
    ASSERT_TRUE(run.runUntil([&] { return run.service().bannerOnScreen() != nullptr; }));
    run.service().clickBanner();
    run.app().runFrame();
    EXPECT_TRUE(run.service().videoShowing());
    EXPECT_FALSE(run.service().videoPlaying());
    run.service().closeVideo();
    run.app().runFrame();
    EXPECT_FALSE(run.service().videoShowing());
    const char* const lines[] = {"Banner view was clicked.", "Banner view full screen content opened.",
                                 "Banner view full screen content closed."};
    for (const char* line : lines) EXPECT_EQ(AdRun::linesWith(line), 1) << line;
}

// Every control of the scenes the banner stays over sits above it, in the frames after it showed.
TEST(BannerScriptTest, TheBannerCoversNoControlOfAnyScene) {
    AdRun run;
    for (const char* scene : {"MainScene", "HomeSene", "LevelsScene", "PolicyScene", ExtrasMenu::extrasScene,
                              ExtrasMenu::rangeScene, ExtrasMenu::cupScene}) {
        SCOPED_TRACE(scene);
        SceneManager::loadScene(scene);
        ASSERT_TRUE(run.runUntil([&] { return run.service().bannerOnScreen() != nullptr; }, 120));
        run.app().runFrame();
        const GameObject* banner = SceneManager::find("AdService/Banner");
        ASSERT_NE(banner, nullptr);
        const Rect b = banner->getComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(b.y, 0.0f, 0.5f);
        EXPECT_NEAR(b.width / b.height, 320.0f / 50.0f, 0.01f);
        int controls = 0;
        for (Button* button : SceneManager::activeScene().findObjectsOfType<Button>()) {
            if (!button->gameObject().activeInHierarchy()) continue;
            Rect r = button->rectTransform()->screenRect();
            // A control in a scroll view shows only through its viewport.
            for (const Transform* t = &button->transform(); t; t = t->parent())
                if (auto* scroll = t->gameObject().getComponent<ScrollRect>())
                    r = r.intersect(scroll->viewScreenRect());
            if (r.width <= 0 || r.height <= 0) continue;
            ++controls;
            EXPECT_GE(r.y, b.y + b.height - 0.5f) << button->gameObject().path();
        }
        EXPECT_GT(controls, 0);
    }
}

}  // namespace
}  // namespace topple::test
