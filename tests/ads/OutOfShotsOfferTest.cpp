// The out-of-shots panel with the real local ad service: its words and its five-more-shots
// control agree with what the ads can offer, read from the report's "ui" section, and a video
// watched or skipped is followed by a new load that brings the offer back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ads/AdRun.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

using namespace platform;

namespace topple::test {
namespace {

const std::string panel = "Canvas/BulletEnd/Panel";

// What the panel shows now, as the report lists it.
struct Shown {
    std::string hint;
    bool videoControl = false;
    float height = 0;  // of the panel, in pixels
};
Shown shown() {
    const nlohmann::json ui = UISystem::layoutReport();
    Shown s;
    for (const auto& t : ui["texts"])
        if (t["path"].get<std::string>() == panel + "/Hint") s.hint = t["text"].get<std::string>();
    for (const auto& c : ui["controls"])
        if (c["path"].get<std::string>() == panel + "/WatchVideoButton") s.videoControl = true;
    if (const GameObject* p = SceneManager::find(panel))
        s.height = p->getComponent<RectTransform>()->screenRect().height;
    return s;
}

constexpr const char* ready = "Try again, or watch a video for 5 more shots";
constexpr const char* coming = "A new video for 5 more shots is on its way";
constexpr const char* none = "No video to be had now: try again";

// Watches the held video: to its end (the reward is spent again at once) or skipped after a moment.
void watch(AdRun& run, bool toTheEnd) {
    run.level().wachVideo();
    ASSERT_TRUE(run.service().videoPlaying());
    if (toTheEnd) {
        ASSERT_TRUE(run.runUntil([&] { return run.level().leftBullets() == 5; }));
        run.service().closeVideo();
        run.runOutOfShots();
    } else {
        for (int k = 0; k < 20; ++k) run.app().runFrame();
        run.service().closeVideo();
        run.app().runFrame();
    }
}

TEST(OutOfShotsOfferTest, TheWordsAndTheVideoControlFollowWhatTheAdsCanOffer) {
    struct Case {
        const char* what;
        bool noFill;
        std::function<void(AdRun&)> before;  // with the panel open
        const char* words;
        bool control;
        const char* wordsLater;  // once the next load has had its time
        bool controlLater;
        int rewardedLoads;  // by then
    };
    const Case cases[] = {
        {"a video ready", false, [](AdRun&) {}, ready, true, ready, true, 1},
        {"the video used", false, [](AdRun& run) { watch(run, true); }, coming, false, ready, true, 2},
        {"the video skipped", false, [](AdRun& run) { watch(run, false); }, coming, false, ready, true, 2},
        {"no fill", true, [](AdRun&) {}, none, false, none, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings ads = quickAds();
        ads.noFill = c.noFill;
        AdRun run(ads);
        if (!c.noFill) {
            ASSERT_TRUE(run.waitForVideo());
        }
        for (int k = 0; k < 60; ++k) run.app().runFrame();  // a failed load has been answered
        run.runOutOfShots();
        ASSERT_TRUE(run.level().bullet_end->activeSelf());
        const float withVideo = shown().height;
        c.before(run);
        ASSERT_TRUE(run.level().bullet_end->activeSelf());
        const Shown first = shown();
        EXPECT_EQ(first.hint, c.words);
        EXPECT_EQ(first.videoControl, c.control);
        for (int k = 0; k < 90; ++k) run.app().runFrame();
        const Shown now = shown();
        EXPECT_EQ(now.hint, c.wordsLater);
        EXPECT_EQ(now.videoControl, c.controlLater);
        EXPECT_EQ(run.count("load", "unit", run.helper().currentRewardAd), c.rewardedLoads);
        // Without the control its row is gone: the panel is shorter by it, not left with a gap.
        if (!c.control && !c.noFill) {
            EXPECT_LT(first.height, withVideo);
        }
    }
}

TEST(OutOfShotsOfferTest, APanelWithoutTheOfferClosesUpItsRows) {
    AdSettings ads = quickAds();
    ads.noFill = true;
    AdRun run(ads);
    for (int k = 0; k < 60; ++k) run.app().runFrame();
    run.runOutOfShots();
    auto rect = [](const std::string& path) {
        return SceneManager::find(path)->getComponent<RectTransform>()->screenRect();
    };
    const Rect restart = rect(panel + "/RestartButton"), stages = rect(panel + "/StagesButton"),
               box = rect(panel);
    // Restart, then Stages and Home right under it: no room for a control that is not there.
    const float gap = restart.y - (stages.y + stages.height);
    EXPECT_GT(gap, 0.0f);
    EXPECT_LT(gap, restart.height * 0.8f);
    EXPECT_GT(stages.y, box.y);
    EXPECT_LT(restart.y + restart.height, box.y + box.height);
}

}  // namespace
}  // namespace topple::test
