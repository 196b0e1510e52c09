// One worker thread in frame lockstep: work due in a frame runs while the main thread waits at
// its lane's point of that frame, so replies land in a frame decided by the input, not by the
// scheduler. The lanes share the thread, one job list and one lock.
#include "platform/services/ServiceWorker.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Services.h"

namespace platform {

// Holds what the lanes, the main thread and the worker share, guarded by one mutex. A post adds a
// job to the common list; run() picks the due ones, runs their work unlocked and moves their
// replies to the lane's main queue, which runMainTasks() empties. On a frames' clock lane nothing
// becomes due until release() raises the lane's clock, and release() then waits on `idle` until
// that work is done. The worker itself sleeps on `wake`.
struct ServiceWorker::Core {
    struct Job {
        int lane;
        // A frame number on the services' lane, seconds since wallStart on a wall clock lane.
        double due;
        std::uint64_t sequence;
        std::function<void()> work;
        std::function<void()> reply;
    };
    struct LaneState {
        std::optional<std::chrono::steady_clock::time_point> wallStart;
        // The lowest value makes nothing due before the first release.
        double released = std::numeric_limits<double>::lowest();  // frames' clock lanes
        int running = 0;
        bool closed = false;
        std::vector<std::function<void()>> mainQueue;
    };

    // With the lock held: whether the job may run now.
    bool due(const Job& job, std::chrono::steady_clock::time_point now) const {
        const LaneState& lane = lanes[static_cast<std::size_t>(job.lane)];
        if (!lane.wallStart) return job.due <= lane.released;
        return job.due <= std::chrono::duration<double>(now - *lane.wallStart).count();
    }
    // Call with the lock held, like due().
    bool laneHasDueJob(int lane) const {
        const auto now = std::chrono::steady_clock::now();
        return std::any_of(jobs.begin(), jobs.end(),
                           [&](const Job& j) { return j.lane == lane && due(j, now); });
    }
    void run();

    std::mutex mutex;
    std::condition_variable wake;  // the worker: work is due, or stop
    std::condition_variable idle;  // a waiting thread: a lane's due work is done
    std::vector<Job> jobs;
    // Indexed by lane id. It only grows, and growing may move the elements, so a reference into it
    // must not be kept across an unlock.
    std::vector<LaneState> lanes;
    long frame = 0;  // the services' lane
    std::uint64_t nextSequence = 0;
    bool stop = false;
};

void ServiceWorker::Core::run() {
    std::unique_lock lock(mutex);
    for (;;) {
        if (stop) return;
        const auto now = std::chrono::steady_clock::now();
        // The earliest lane, then the earliest due, then the first posted: a lane's work runs in
        // the order it was asked for.
        auto next = jobs.end();
        // The soonest moment a wall clock job falls due. Jobs on the frames' clock add nothing
        // here, as release() wakes the worker for them.
        std::optional<std::chrono::steady_clock::time_point> wakeAt;
        for (auto it = jobs.begin(); it != jobs.end(); ++it) {
            if (!due(*it, now)) {
                const auto& start = lanes[static_cast<std::size_t>(it->lane)].wallStart;
                if (start) {
                    const auto at = *start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(it->due));
                    if (!wakeAt || at < *wakeAt) wakeAt = at;
                }
                continue;
            }
            // Lane outranks due time: a job on lane 0 due at 12 goes before one on lane 1 due at
            // 3. Within a lane, due 5 posted ninth goes before due 6 posted second.
            if (next == jobs.end() ||
                std::tie(it->lane, it->due, it->sequence) < std::tie(next->lane, next->due, next->sequence))
                next = it;
        }
        if (next == jobs.end()) {
            if (wakeAt)
                wake.wait_until(lock, *wakeAt);
            else
                wake.wait(lock);
            // Whatever ended the wait, a post, a release, the time or a spurious wake, the list is
            // scanned afresh.
            continue;
        }
        Job job = std::move(*next);
        jobs.erase(next);
        LaneState& lane = lanes[static_cast<std::size_t>(job.lane)];
        // Counted before the lock is dropped: the job has left the list, and without this count
        // release() and close() would take the lane for finished while its work still runs.
        ++lane.running;
        lock.unlock();
        // Work runs without the lock: it may post more.
        if (job.work) job.work();
        lock.lock();
        // Looked up again because addLane() may have moved the lanes while the lock was open.
        LaneState& after = lanes[static_cast<std::size_t>(job.lane)];
        // The reply is queued before the count drops and `idle` is signalled, so a release() that
        // returns finds it ready for runMainTasks() in the same frame. A lane closed meanwhile
        // loses the reply.
        if (job.reply && !after.closed) after.mainQueue.push_back(std::move(job.reply));
        --after.running;
        idle.notify_all();
    }
}

void ServiceWorker::Lane::post(double due, std::function<void()> work, std::function<void()> reply) const {
    if (!core_) return;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->stop || core_->lanes[static_cast<std::size_t>(id_)].closed) return;
        core_->jobs.push_back({id_, due, core_->nextSequence++, std::move(work), std::move(reply)});
    }
    // Also needed on a wall clock lane, where the new job may be due sooner than the time the
    // worker is sleeping towards.
    core_->wake.notify_all();
}

void ServiceWorker::Lane::postToMain(std::function<void()> task) const {
    if (!core_) return;
    std::lock_guard lock(core_->mutex);
    core_->lanes[static_cast<std::size_t>(id_)].mainQueue.push_back(std::move(task));
}

void ServiceWorker::Lane::release(double clock) const {
    if (!core_) return;
    std::unique_lock lock(core_->mutex);
    Core::LaneState& lane = core_->lanes[static_cast<std::size_t>(id_)];
    const bool anyDue = std::any_of(core_->jobs.begin(), core_->jobs.end(),
                                    [&](const Core::Job& j) { return j.lane == id_ && j.due <= clock; });
    // Most frames release nothing: waking the worker only to find no work would cost two thread
    // switches a frame.
    if (!anyDue || core_->stop) return;
    lane.released = clock;
    core_->wake.notify_all();
    // The condition looks at the list again each time, so work that posts more work due by the
    // same clock is waited for as well. Stopping ends the wait too.
    core_->idle.wait(lock, [&] {
        return core_->stop ||
               (!core_->laneHasDueJob(id_) && core_->lanes[static_cast<std::size_t>(id_)].running == 0);
    });
}

void ServiceWorker::Lane::runMainTasks() const {
    if (!core_) return;
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(core_->mutex);
        // Swapping the queue out lets tasks run without the lock, so they may post. What they
        // queue here waits for the next call.
        tasks.swap(core_->lanes[static_cast<std::size_t>(id_)].mainQueue);
    }
    for (auto& task : tasks)
        if (task) task();
}

void ServiceWorker::Lane::close() const {
    if (!core_) return;
    std::unique_lock lock(core_->mutex);
    core_->lanes[static_cast<std::size_t>(id_)].closed = true;
    std::erase_if(core_->jobs, [this](const Core::Job& j) { return j.lane == id_; });
    // After this wait no work of the lane is running, so its owner can let go of what that work
    // uses.
    core_->idle.wait(lock,
                     [&] { return core_->stop || core_->lanes[static_cast<std::size_t>(id_)].running == 0; });
}

std::size_t ServiceWorker::Lane::pending() const {
    if (!core_) return 0;
    std::lock_guard lock(core_->mutex);
    const Core::LaneState& lane = core_->lanes[static_cast<std::size_t>(id_)];
    const auto jobs = std::count_if(core_->jobs.begin(), core_->jobs.end(),
                                    [this](const Core::Job& j) { return j.lane == id_; });
    // A job counts once at each stage: waiting in the list, running, then as its queued reply.
    return static_cast<std::size_t>(jobs) + static_cast<std::size_t>(lane.running) + lane.mainQueue.size();
}

// The services' lane is added first, so it has id 0 and precedes lanes added later. The thread
// starts last, once that lane exists, and holds its own share of the core.
ServiceWorker::ServiceWorker() : core_(std::make_shared<Core>()) {
    services_ = addLane();
    thread_ = std::thread([core = core_] { core->run(); });
}

ServiceWorker::~ServiceWorker() {
    {
        std::lock_guard lock(core_->mutex);
        // Set under the lock, so the worker can't miss it between its check and its wait. Work
        // already running is finished before join() returns; queued main-thread tasks are not run.
        core_->stop = true;
        core_->jobs.clear();
    }
    core_->wake.notify_all();
    core_->idle.notify_all();
    thread_.join();
}

ServiceWorker& ServiceWorker::current() {
    return Services::ofRunningApplication<ServiceWorker>("service worker");
}

ServiceWorker* ServiceWorker::find() {
    return Application::exists() ? Application::current().services().find<ServiceWorker>() : nullptr;
}

ServiceWorker::Lane ServiceWorker::addLane(std::optional<std::chrono::steady_clock::time_point> wallStart) {
    std::lock_guard lock(core_->mutex);
    core_->lanes.push_back({});
    core_->lanes.back().wallStart = wallStart;
    return Lane(core_, static_cast<int>(core_->lanes.size()) - 1);
}

void ServiceWorker::post(int frames, std::function<void()> work, std::function<void()> reply) {
    {
        std::lock_guard lock(core_->mutex);
        if (core_->stop) return;
        // At least one frame ahead: posted in frame 10 with 0 or 1, work is due in frame 11.
        const long due = core_->frame + std::max(frames, 1);
        core_->jobs.push_back({services_.id_, static_cast<double>(due), core_->nextSequence++,
                               std::move(work), std::move(reply)});
    }
    core_->wake.notify_all();
}

void ServiceWorker::postToMain(std::function<void()> task) {
    services_.postToMain(std::move(task));
}

void ServiceWorker::beginFrame(long frame) {
    {
        std::lock_guard lock(core_->mutex);
        // The frame is set before the release, so work running in frame 7 that posts for 1 frame
        // later lands in frame 8. Set afterwards, it would be due in 7 and run within the same
        // release.
        core_->frame = frame;
    }
    services_.release(static_cast<double>(frame));
    services_.runMainTasks();
}

long ServiceWorker::frame() const {
    std::lock_guard lock(core_->mutex);
    return core_->frame;
}

std::size_t ServiceWorker::pending() const {
    return services_.pending();
}

}  // namespace platform
