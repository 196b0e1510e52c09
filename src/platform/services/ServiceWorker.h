// The one worker thread of a run's platform services (the games service, the review flow, the ad
// service), each on a lane of its own with its own clock and its own queue back to the main
// thread. Lanes on the frames' clock are released at their own point of the frame, so latency is
// counted in frames and the same input gives the same run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace platform {

class ServiceWorker {
    struct Core;

  public:
    // A line of work on the worker. Its work runs once the lane's clock has reached the time it
    // is due, the earliest first, then the first posted. A lane on the frames' clock runs only
    // what its owner releases, frame by frame; a lane on the wall clock runs its work as soon as
    // it is due, racing the frames. A lane outlives its worker safely: once the worker has
    // stopped, posts go nowhere and releases return at once.
    class Lane {
      public:
        Lane() = default;  // no lane: posts go nowhere
        explicit operator bool() const { return core_ != nullptr; }

        // Any thread: runs `work` on the worker once the lane's clock has reached `due`, then
        // `reply`, if any, among the lane's main-thread tasks.
        void post(double due, std::function<void()> work, std::function<void()> reply = {}) const;
        // Any thread: `task` runs on the main thread at the lane's next runMainTasks().
        void postToMain(std::function<void()> task) const;
        // Main thread, a lane on the frames' clock: when work is due by `clock`, lets the worker
        // run all of it and waits until it has. Nothing due is ever left for later, which is what
        // keeps a run repeatable whatever the thread's timing; a frame with nothing due leaves
        // the worker asleep (and the lane's released clock where it was).
        void release(double clock) const;
        // Main thread: runs the tasks queued for the main thread, in the order queued.
        void runMainTasks() const;
        // Drops the lane's work not yet run and waits for the piece in progress, if any; later
        // posts are dropped. Its main-thread tasks stay.
        void close() const;
        // Work posted and not yet done, and main-thread tasks not yet run.
        std::size_t pending() const;

      private:
        friend class ServiceWorker;
        Lane(std::shared_ptr<Core> core, int id) : core_(std::move(core)), id_(id) {}
        std::shared_ptr<Core> core_;
        int id_ = -1;
    };

    ServiceWorker();
    ~ServiceWorker();  // stops the thread; work not yet run is dropped
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // The worker installed in the running application (a fault of the run's set-up when none is).
    static ServiceWorker& current();
    // The same, or null when none is installed (the application is ending).
    static ServiceWorker* find();

    // A new lane on the frames' clock, or, given `wallStart`, on the wall clock in seconds since
    // then. Lanes made earlier go first when work of several is due at once.
    Lane addLane(std::optional<std::chrono::steady_clock::time_point> wallStart = std::nullopt);

    // The services' own lane, counted in frames. Any thread: runs `work` on the worker once
    // `frames` (at least 1) more frames have begun, then `reply`, if any, on the main thread at
    // the start of that same frame.
    void post(int frames, std::function<void()> work, std::function<void()> reply = {});
    // Any thread: runs `task` on the main thread at the start of the next frame.
    void postToMain(std::function<void()> task);

    // Main thread, first thing in a frame: releases the services' work due by `frame`, waits
    // until the worker has done it, then runs their main-thread queue.
    void beginFrame(long frame);

    // The last frame begun.
    long frame() const;
    // The services' work posted and not yet done, and their main-thread tasks not yet run.
    std::size_t pending() const;
    // The thread's id, for tests that check where work ran.
    std::thread::id threadId() const { return thread_.get_id(); }

  private:
    std::shared_ptr<Core> core_;
    Lane services_;
    std::thread thread_;
};

}  // namespace platform
