// The services' worker thread against the real thread: work runs there in the frame it is due,
// replies run on the main thread in that same frame, posting from many threads loses nothing, and
// the lanes that share the thread each keep their own clock and queue.
#include "platform/services/ServiceWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/services/GamesService.h"
#include "platform/services/ReviewClient.h"
#include "support/ServiceFrames.h"

using platform::ServiceWorker;

TEST(ServiceWorkerThreadTest, WorkRunsOnTheWorkerInItsFrameAndItsReplyOnTheMainThreadRightAfter) {
    ServiceWorker worker;
    const auto main = std::this_thread::get_id();
    std::thread::id workedOn, repliedOn;
    long workedIn = 0, repliedIn = 0;
    long frame = 0;
    worker.beginFrame(++frame);
    worker.post(
        3, [&] { workedOn = std::this_thread::get_id(), workedIn = frame; },
        [&] { repliedOn = std::this_thread::get_id(), repliedIn = frame; });
    worker.beginFrame(++frame);
    worker.beginFrame(++frame);
    // Asleep by now, the worker must be woken by the frame that makes the work due: frames that
    // release nothing leave it asleep, and a frame that forgot to wake it would wait for ever.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(workedIn, 0) << "not before its frame";
    EXPECT_EQ(worker.pending(), 1u);
    worker.beginFrame(++frame);
    EXPECT_EQ(workedIn, 4);
    EXPECT_EQ(repliedIn, 4);
    EXPECT_EQ(workedOn, worker.threadId());
    EXPECT_NE(workedOn, main);
    EXPECT_EQ(repliedOn, main);
    EXPECT_EQ(worker.pending(), 0u);
}

TEST(ServiceWorkerThreadTest, WorkFromManyThreadsRunsInDueOrderAndEveryReplyArrivesOnce) {
    ServiceWorker worker;
    constexpr int threads = 4, each = 200;
    std::vector<int> order;  // touched by the worker only, read after the frames
    std::atomic<int> mainTasks{0};
    std::vector<int> replies(threads * each, 0);
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                const int id = t * each + i;
                // Later posts of one thread are due no earlier than its earlier ones.
                worker.post(
                    1 + i / 50, [&order, id] { order.push_back(id); }, [&replies, id] { ++replies[id]; });
                if (i % 20 == 0) worker.postToMain([&mainTasks] { ++mainTasks; });
            }
        });
    for (auto& p : posters) p.join();
    // Work may post more work; it comes a frame later.
    long chainedIn = 0;
    worker.post(
        1, [&worker, &chainedIn] { worker.post(1, [&worker, &chainedIn] { chainedIn = worker.frame(); }); });
    for (long frame = 1; frame <= 6; ++frame) worker.beginFrame(frame);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(threads * each));
    EXPECT_EQ(chainedIn, 2);
    std::vector<int> lastOf(threads, -1);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int t = order[k] / each, i = order[k] % each;
        EXPECT_GT(i, lastOf[t]) << "one thread's work keeps its order";
        lastOf[t] = i;
    }
    for (int r : replies) EXPECT_EQ(r, 1);
    EXPECT_EQ(mainTasks.load(), threads * (each / 20));
    EXPECT_EQ(worker.pending(), 0u);
}

TEST(ServiceWorkerThreadTest, StoppingTheWorkerDropsWorkNotYetDue) {
    std::atomic<int> ran{0};
    {
        ServiceWorker worker;
        worker.beginFrame(1);
        worker.post(1, [&ran] { ++ran; });
        worker.post(5, [&ran] { ++ran; });
        worker.beginFrame(2);
    }
    EXPECT_EQ(ran.load(), 1);
}

// A lane runs on the same thread as the services' work, only when its own owner releases it (or,
// on the wall clock, when it is due), and keeps its own queue back to the main thread.
TEST(ServiceWorkerThreadTest, LanesShareTheThreadEachOnItsOwnClock) {
    ServiceWorker worker;
    const ServiceWorker::Lane frames = worker.addLane();
    const ServiceWorker::Lane wall = worker.addLane(std::chrono::steady_clock::now());
    std::atomic<int> servicesRan{0}, laneRan{0}, wallRan{0}, mainRan{0};
    std::atomic<bool> offThread{false};
    const auto note = [&](std::atomic<int>& count) {
        return [&] {
            if (std::this_thread::get_id() != worker.threadId()) offThread = true;
            ++count;
        };
    };
    worker.post(1, note(servicesRan));
    frames.post(0.5, note(laneRan), [&] { ++mainRan; });
    worker.beginFrame(1);
    EXPECT_EQ(servicesRan.load(), 1);
    EXPECT_EQ(laneRan.load(), 0) << "the services' frame releases only their own work";
    frames.release(0.25);
    EXPECT_EQ(laneRan.load(), 0) << "not before its time";
    frames.release(0.5);
    EXPECT_EQ(laneRan.load(), 1);
    worker.beginFrame(2);
    EXPECT_EQ(mainRan.load(), 0) << "a lane's replies wait for its own main-thread turn";
    frames.runMainTasks();
    EXPECT_EQ(mainRan.load(), 1);
    // The wall clock's lane runs what is due with no release at all.
    wall.post(0.0, note(wallRan));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wallRan.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(wallRan.load(), 1);
    EXPECT_FALSE(offThread.load());
    // A closed lane drops what it holds and what comes later; the others go on.
    frames.post(3, note(laneRan));
    frames.close();
    frames.post(3, note(laneRan));
    frames.release(5);
    EXPECT_EQ(frames.pending(), 0u);
    EXPECT_EQ(laneRan.load(), 1);
    worker.post(1, note(servicesRan));
    worker.beginFrame(3);
    EXPECT_EQ(servicesRan.load(), 2);
}

TEST(ServiceWorkerThreadTest, ALaneOutlivesItsWorkerAndThenDoesNothing) {
    ServiceWorker::Lane lane;
    std::atomic<int> ran{0};
    {
        ServiceWorker worker;
        lane = worker.addLane();
        lane.post(1, [&ran] { ++ran; });
    }
    lane.post(1, [&ran] { ++ran; });
    lane.release(2);  // returns at once: no worker to wait for
    lane.close();
    lane.runMainTasks();
    EXPECT_EQ(ran.load(), 0);
}

TEST(ServiceWorkerThreadTest, AReviewRequestCompletesOnTheWorkerWithTheStoresErrorCode) {
    topple::test::ServiceHost host;
    platform::Installed<platform::GamesService> games{host.app, platform::GamesService::openInMemory()};
    auto& settings = platform::GamesService::current().settings();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        settings.reviewRequestFails = fails;
        platform::ReviewClient client;
        const auto request = client.requestReviewFlow();
        topple::test::runServiceFrames(settings.latencyFrames - 1);
        EXPECT_FALSE(request.operation.isDone());
        topple::test::runServiceFrames(1);
        ASSERT_TRUE(request.operation.isDone());
        EXPECT_EQ(request.error(), fails ? settings.reviewErrorCode : 0);
        EXPECT_NE(settings.reviewErrorCode, 0);
        EXPECT_FALSE(request.info().alreadyRated);
    }
}
