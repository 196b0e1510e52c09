// One worker thread in frame lockstep: work due in a frame runs while the main thread waits at
// that frame's start, so replies land in a frame decided by the input, not by the scheduler.
#include "platform/services/ServiceWorker.h"

#include <algorithm>

#include "platform/core/Application.h"
#include "platform/core/Services.h"

namespace platform {

ServiceWorker::ServiceWorker() : thread_([this] { run(); }) {}

ServiceWorker::~ServiceWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

ServiceWorker& ServiceWorker::current() {
    return Services::ofRunningApplication<ServiceWorker>("service worker");
}

ServiceWorker* ServiceWorker::find() {
    return Application::exists() ? Application::current().services().find<ServiceWorker>() : nullptr;
}

void ServiceWorker::post(int frames, std::function<void()> work, std::function<void()> reply) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({frame_ + std::max(frames, 1), nextSequence_++, std::move(work), std::move(reply)});
    }
    wake_.notify_all();
}

void ServiceWorker::postToMain(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    mainQueue_.push_back(std::move(task));
}

bool ServiceWorker::hasDueJob() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [this](const Job& j) { return j.due <= frame_; });
}

void ServiceWorker::beginFrame(long frame) {
    std::vector<std::function<void()>> tasks;
    {
        std::unique_lock lock(mutex_);
        frame_ = frame;
        // Most frames release nothing: waking the worker only to find no work would cost two
        // thread switches a frame. Work made due by post() has had its wake already.
        if (hasDueJob()) wake_.notify_all();
        idle_.wait(lock, [this] { return !hasDueJob() && running_ == 0; });
        tasks.swap(mainQueue_);
    }
    for (auto& task : tasks)
        if (task) task();
}

long ServiceWorker::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

std::size_t ServiceWorker::pending() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + static_cast<std::size_t>(running_) + mainQueue_.size();
}

void ServiceWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || hasDueJob(); });
        if (stop_) return;
        // The earliest due, then the first posted: work runs in the order it was asked for.
        auto next = std::min_element(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        Job job = std::move(*next);
        jobs_.erase(next);
        ++running_;
        lock.unlock();
        if (job.work) job.work();
        lock.lock();
        if (job.reply) mainQueue_.push_back(std::move(job.reply));
        --running_;
        idle_.notify_all();
    }
}

}  // namespace platform
