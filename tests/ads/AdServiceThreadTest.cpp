// The ad service on the wall clock, its worker racing the frames as in a window run: the loaded
// video and the earned reward cross from the worker to the main thread through the controller's
// atomics alone, and the banner's handlers log from the worker while the frames log too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "ads/AdRun.h"

using namespace platform;

namespace topple::test {
namespace {

AdSettings wallClock() {
    AdSettings s = quickAds();
    s.frameClock = false;
    s.initSeconds = 0.02;
    s.loadSeconds = 0.05;
    s.videoSeconds = 0.1;
    return s;
}

// Frames with a short pause each, so the worker's handlers land between and inside frames.
bool runUntilReal(AdRun& run, const std::function<bool()>& done) {
    for (int k = 0; k < 4000; ++k) {
        run.app().runFrame(0.001f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

TEST(AdServiceThreadTest, TheVideoAndItsRewardCrossToTheMainThreadThroughTheControllersAtomics) {
    AdRun run(wallClock());
    ASSERT_TRUE(runUntilReal(run, [&] { return run.helper().canShowRewardedVideo(); }));
    ASSERT_TRUE(runUntilReal(run, [&] { return run.service().bannerOnScreen() != nullptr; }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        run.runOutOfShots();
        ASSERT_TRUE(run.level().wash_video->activeSelf());
        run.level().wachVideo();
        ASSERT_TRUE(runUntilReal(run, [&] { return run.level().leftBullets() != 0; }));
        EXPECT_EQ(run.level().leftBullets(), 5);
        EXPECT_FALSE(run.level().bullet_end->activeSelf());
        run.service().closeVideo();
        // The used video is reloaded, as the next level start would.
        run.helper().loadReward();
        ASSERT_TRUE(runUntilReal(run, [&] { return run.helper().canShowRewardedVideo(); }));
    }
    EXPECT_TRUE(Log::contains("Banner view recorded an impression."));
}

TEST(AdServiceThreadTest, LoadsFromTheMainThreadWhileTheWorkerPublishesAndOtherThreadsAsk) {
    ServiceWorker worker;
    AdService service(wallClock(), &worker);
    std::vector<std::atomic<RewardedAd*>> slots(20);
    std::atomic<int> failed{0}, elsewhere{0};
    for (auto& slot : slots)
        service.loadRewardedAd("unit", {}, [&](RewardedAd* ad, const AdError* error) {
            if (error) ++failed;
            if (std::this_thread::get_id() != worker.threadId()) ++elsewhere;
            slot.store(ad);
        });
    // Readers on threads of their own ask about whatever has been published so far.
    std::atomic<bool> stop{false};
    std::atomic<int> showable{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            while (!stop.load())
                for (auto& slot : slots)
                    if (RewardedAd* ad = slot.load(); ad && service.canShowAd(ad) && ad->GetResponseInfo())
                        ++showable;
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto published = [&] {
        for (auto& slot : slots)
            if (!slot.load()) return false;
        return true;
    };
    while (!published() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& slot : slots) service.destroy(slot.load());
    stop.store(true);
    for (auto& t : readers) t.join();
    EXPECT_TRUE(published());
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(elsewhere.load(), 0) << "handlers run on the services' one worker";
    for (auto& slot : slots) EXPECT_FALSE(service.canShowAd(slot.load()));
}

}  // namespace
}  // namespace topple::test
