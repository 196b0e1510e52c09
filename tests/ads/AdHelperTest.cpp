// The ad controller with the real local ad service in a headless level play: when the watch-video
// button shows, what a reward gives and when, reloads, failed loads and the level start's lines.
#include <gtest/gtest.h>

#include "ads/AdRun.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace topple::test {
namespace {

TEST(AdHelperTest, TheWatchVideoButtonStaysHiddenUntilTheFirstLoadCompletes) {
    AdRun run;
    run.runOutOfShots();
    int frames = 0;
    while (!run.helper().hasRewardedVideo() && frames < 300) {
        EXPECT_FALSE(run.level().wash_video->activeSelf()) << "frame " << frames;
        run.app().runFrame();
        ++frames;
    }
    // Initialisation, then the queued step in a later frame, then the load's own time.
    EXPECT_GE(frames, 30);
    EXPECT_TRUE(run.level().wash_video->activeSelf());
    EXPECT_EQ(AdRun::linesWith("ads loadReward started"), 2);  // the controller's and the banner's
    EXPECT_TRUE(Log::contains("ads Rewarded ad loaded with response : { adapter: topple-local-house-ads"));
}

TEST(AdHelperTest, TheLevelStartWritesItsLinesAndShowInterstitielOnlyLogs) {
    AdRun run;
    const char* const expected[] = {"Start debut", "admanager different de null",
                                    "juste avant adHelper != null", "ads showInterstitiel debut1"};
    size_t at = 0;
    for (const auto& line : Log::lines())
        if (at < std::size(expected) && line.text == expected[at]) ++at;
    EXPECT_EQ(at, std::size(expected)) << "missing or out of order: " << expected[std::min(at, size_t{3})];
    const int shots = run.level().leftBullets();
    const auto history = run.service().history().size();
    run.helper().showInterstitiel();
    EXPECT_EQ(AdRun::linesWith("ads showInterstitiel debut1"), 2);
    EXPECT_EQ(run.level().leftBullets(), shots);
    EXPECT_EQ(run.service().history().size(), history);
}

// Whatever the service reports, and however often it reports it before the next frame, a
// watched video gives exactly 5 shots, and label, panel and cannon follow in that same frame.
TEST(AdHelperTest, AWatchedVideoGivesFiveShotsOnceWithLabelPanelAndCannonInTheSameFrame) {
    struct Case {
        double amount;
        const char* type;
        int notifications;
    };
    for (const Case c : {Case{5, "shots", 1}, Case{0, "", 1}, Case{1000, "coins", 1}, Case{-3, "shots", 1},
                         Case{5, "shots", 2}, Case{1, "coins", 3}}) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.type + " x" + std::to_string(c.notifications));
        AdSettings ads = quickAds();
        ads.reward = {c.type, c.amount};
        ads.rewardNotifications = c.notifications;
        AdRun run(ads);
        ASSERT_TRUE(run.waitForVideo());
        run.runOutOfShots();
        ASSERT_TRUE(run.level().bullet_end->activeSelf());
        ASSERT_TRUE(run.level().wash_video->activeSelf());
        EXPECT_FALSE(BallFire::instance->enabled());
        run.level().wachVideo();
        EXPECT_TRUE(run.service().videoPlaying());
        ASSERT_TRUE(run.runUntil([&] { return run.level().leftBullets() != 0; }));
        EXPECT_EQ(run.level().leftBullets(), 5);
        EXPECT_EQ(run.level().left_bullets->text, "5");
        EXPECT_FALSE(run.level().bullet_end->activeSelf());
        EXPECT_TRUE(BallFire::instance->enabled());
        EXPECT_FALSE(run.helper().rewardAddHint.load());
        for (int k = 0; k < 30; ++k) run.app().runFrame();
        EXPECT_EQ(run.level().leftBullets(), 5);
        EXPECT_EQ(run.count("reward"), 1);
    }
}

TEST(AdHelperTest, ClosingTheVideoEarlyEarnsNothingAndANewVideoIsLoadedForTheOffer) {
    AdRun run;
    ASSERT_TRUE(run.waitForVideo());
    run.runOutOfShots();
    RewardedAd* first = run.helper().rewardedAd.load();
    run.level().wachVideo();
    for (int k = 0; k < 20; ++k) run.app().runFrame();
    EXPECT_GT(run.service().videoSecondsLeft(), 0.0);
    // Still on screen: the video being shown is not destroyed under it.
    EXPECT_EQ(run.count("destroy"), 0);
    run.service().closeVideo();
    run.app().runFrame();
    // Skipped: the used video goes and a new load starts; no button while it is on its way.
    EXPECT_EQ(run.count("destroy"), 1);
    EXPECT_EQ(run.helper().rewardedAd.load(), nullptr);
    EXPECT_TRUE(run.helper().rewardedVideoLoading());
    run.helper().showRewardAdd();
    EXPECT_FALSE(run.service().videoPlaying());
    run.app().runFrame();
    EXPECT_FALSE(run.level().wash_video->activeSelf());
    ASSERT_TRUE(run.waitForVideo());
    EXPECT_NE(run.helper().rewardedAd.load(), first);
    EXPECT_FALSE(run.helper().rewardedVideoLoading());
    run.app().runFrame();
    EXPECT_EQ(run.level().leftBullets(), 0);
    EXPECT_TRUE(run.level().bullet_end->activeSelf());
    EXPECT_TRUE(run.level().wash_video->activeSelf());
    EXPECT_EQ(run.count("reward"), 0);
}

TEST(AdHelperTest, LoadRewardWhileAVideoIsHeldDestroysItBeforeTheNewLoad) {
    AdRun run;
    ASSERT_TRUE(run.waitForVideo());
    RewardedAd* held = run.helper().rewardedAd.load();
    const size_t requests = run.service().requests().size();
    run.helper().loadReward();
    EXPECT_EQ(run.helper().rewardedAd.load(), nullptr);  // empty while the load is outstanding
    EXPECT_FALSE(run.service().canShowAd(held));
    const auto history = run.service().history();
    ASSERT_GE(history.size(), 1u);
    EXPECT_EQ(history.back().value("event", ""), "destroy");
    EXPECT_EQ(run.service().requests().size(), requests + 1);
    run.app().runFrame();
    EXPECT_FALSE(run.level().wash_video->activeSelf());
    ASSERT_TRUE(run.waitForVideo());
    EXPECT_NE(run.helper().rewardedAd.load(), held);
}

TEST(AdHelperTest, AFailedLoadLogsTheErrorLineAndLeavesNoVideoForTheRun) {
    AdSettings ads = quickAds();
    ads.noFill = true;
    AdRun run(ads);
    run.runOutOfShots();
    for (int k = 0; k < 120; ++k) run.app().runFrame();
    EXPECT_EQ(
        AdRun::linesWith(" ads Rewarded ad failed to load an ad with error : Code 3: No fill: the local ad "
                         "service is set to serve no ads.",
                         LogLevel::Error),
        2);  // the controller's and the banner's
    EXPECT_EQ(AdRun::linesWith("Banner view failed to load an ad with error : Code 3: No fill: the local ad "
                               "service is set to serve no ads.",
                               LogLevel::Error),
              1);
    EXPECT_EQ(run.helper().rewardedAd.load(), nullptr);
    EXPECT_FALSE(run.level().wash_video->activeSelf());
    EXPECT_EQ(run.service().bannerOnScreen(), nullptr);
    // Nothing retries, and an empty slot is never reloaded at a level start.
    const size_t requests = run.service().requests().size();
    run.level().restartlevel();
    for (int k = 0; k < 120; ++k) run.app().runFrame();
    EXPECT_EQ(run.service().requests().size(), requests);
    EXPECT_EQ(run.helper().rewardedAd.load(), nullptr);
    run.level().wachVideo();
    EXPECT_FALSE(run.service().videoShowing());
}

TEST(AdHelperTest, AVideoThatExpiresHidesTheButton) {
    AdSettings ads = quickAds();
    ads.expirySeconds = 1.0;
    AdRun run(ads);
    ASSERT_TRUE(run.waitForVideo());
    run.runOutOfShots();
    EXPECT_TRUE(run.level().wash_video->activeSelf());
    for (int k = 0; k < 61; ++k) run.app().runFrame();
    EXPECT_FALSE(run.helper().canShowRewardedVideo());
    EXPECT_FALSE(run.level().wash_video->activeSelf());
}

TEST(AdHelperTest, ADevelopmentBuildUsesTheSampleUnitsAndSaysIsDebugOncePerComponent) {
    AdRun run(quickAds(), true);
    ASSERT_TRUE(run.waitForVideo());
    EXPECT_EQ(AdRun::linesWith("isDebug"), 2);
    for (const auto& r : run.service().requests()) {
        const std::string unit = r["unit"];
        EXPECT_EQ(unit, r["kind"] == "banner" ? AdCommon::sampleBannerUnit : AdCommon::sampleRewardedUnit);
    }
}

TEST(AdHelperTest, ARewardEarnedWithNoLevelPlayWaitsForTheNextOne) {
    AdRun run;
    run.level().goback();
    run.app().runFrame();
    run.helper().rewardAddHint.store(true);  // as the reward handler would, on the home screen
    run.app().runFrame();
    run.app().runFrame();
    EXPECT_TRUE(run.helper().rewardAddHint.load());  // the home screen has no level controller
    platform::SceneManager::loadScene("MainScene");
    for (int k = 0; k < 3; ++k) run.app().runFrame();  // the load, the level start, then the reward
    EXPECT_FALSE(run.helper().rewardAddHint.load());
    EXPECT_EQ(run.level().leftBullets(), 4 + 5);
}

}  // namespace
}  // namespace topple::test

namespace topple::test {
namespace {

// The ad controller alone with a session and a switched-off cannon: no level scene, no ad service.
TEST(AdHelperTest, ARewardPaysFiveShotsIntoTheLinkedSessionOnceAndSwitchesTheCannonOn) {
    platform::Application app;
    AdHelper* helper = nullptr;
    BallFire* cannon = nullptr;
    platform::SceneManager::registerScene("Alone", [&](platform::Scene& scene) {
        helper = &scene.createObject("AdManager").addComponent<AdHelper>();
        cannon = &scene.createObject("Canon").addComponent<BallFire>();
    });
    ASSERT_TRUE(app.start("Alone"));
    app.runFrame();
    cannon->setEnabled(false);
    auto session = std::make_shared<LevelSession>();
    session->begin(0, 0);
    int granted = 0, shots = 0;
    session->subscribe([&](LevelSession::Change c) {
        granted += c == LevelSession::Change::ShotsGranted;
        shots += c == LevelSession::Change::Shots;
    });

    // Earned with no play linked: it waits.
    helper->rewardAddHint.store(true);
    app.runFrame();
    EXPECT_TRUE(helper->rewardAddHint.load());

    helper->payInto(session);
    helper->rewardAddHint.store(true);  // two notifications before the frame: one reward
    app.runFrame();
    EXPECT_FALSE(helper->rewardAddHint.load());
    EXPECT_EQ(session->shotsLeft(), AdHelper::rewardShots);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(cannon->enabled());
    app.runFrame();
    EXPECT_EQ(session->shotsLeft(), 5);

    // The link lapses with its play: a later reward waits for the next one.
    std::weak_ptr<LevelSession> gone = session;
    session.reset();
    EXPECT_TRUE(gone.expired());
    helper->rewardAddHint.store(true);
    app.runFrame();
    EXPECT_TRUE(helper->rewardAddHint.load());
    auto next = std::make_shared<LevelSession>();
    next->begin(1, 3);
    helper->payInto(next);
    app.runFrame();
    EXPECT_EQ(next->shotsLeft(), 3 + 5);
}

}  // namespace
}  // namespace topple::test
