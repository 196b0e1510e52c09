// The worker thread of the local platform services, and the queue of work they hand back to
// the main thread. Latency is counted in frames, so the same input gives the same run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class ServiceWorker {
  public:
    ServiceWorker();
    ~ServiceWorker();  // stops the thread; work not yet run is dropped
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // The worker installed in the running application (a fault of the run's set-up when none is).
    static ServiceWorker& current();
    // The same, or null when none is installed (the application is ending).
    static ServiceWorker* find();

    // Any thread: runs `work` on the worker thread once `frames` (at least 1) more frames have
    // begun, then `reply`, if any, on the main thread at the start of that same frame.
    void post(int frames, std::function<void()> work, std::function<void()> reply = {});
    // Any thread: runs `task` on the main thread at the start of the next frame.
    void postToMain(std::function<void()> task);

    // Main thread, first thing in a frame: releases the work due by `frame`, waits until the
    // worker has done it, then runs the main-thread queue. Nothing due is ever left for later,
    // which is what keeps a run repeatable whatever the thread's timing.
    void beginFrame(long frame);

    // The last frame begun.
    long frame() const;
    // Work posted and not yet done, and main-thread tasks not yet run.
    std::size_t pending() const;
    // The thread's id, for tests that check where work ran.
    std::thread::id threadId() const { return thread_.get_id(); }

  private:
    struct Job {
        long due;
        std::uint64_t sequence;
        std::function<void()> work;
        std::function<void()> reply;
    };
    void run();
    bool hasDueJob() const;  // with the lock held

    mutable std::mutex mutex_;
    std::condition_variable wake_;  // the worker: work is due, or stop
    std::condition_variable idle_;  // the main thread: due work is done
    std::vector<Job> jobs_;
    std::vector<std::function<void()>> mainQueue_;
    long frame_ = 0;
    std::uint64_t nextSequence_ = 0;
    int running_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace platform
