/*
 * Moves a GL context onto a worker thread and feeds it jobs through a one-slot mailbox guarded by
 * mutex_ and wake_. post() fills the slot once busy_ is clear, the worker runs the job with mutex_
 * released, then clears busy_ and wakes whoever waits in post() or finish(). Without a running
 * thread, post() runs the job in place. A job must not post to or finish its own thread, since
 * busy_ stays set until the job returns.
 */
#include "platform/render/detail/GlThread.h"

#include <pthread.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/core/detail/ForeignAllocations.h"

namespace platform::detail {
namespace {
// The lock of serialiseWith that the job running on this thread holds, if any.
thread_local std::mutex* heldCommands = nullptr;
}  // namespace

LetGoOfCommands::LetGoOfCommands() : held_(heldCommands) {
    if (held_) held_->unlock();
}
LetGoOfCommands::~LetGoOfCommands() {
    if (held_) held_->lock();
}

bool GlThread::start(SDL_Window* window, SDL_GLContext context, const char* purpose, const char* name) {
    handedOver_ = SDL_GL_GetCurrentContext() == context;
    // A context can be current on one thread at a time, so it is let go here before the worker
    // asks for it.
    if (handedOver_) SDL_GL_MakeCurrent(window, nullptr);
    window_ = window;
    context_ = context;
    started_ = 0;
    std::string error;
    thread_ = std::thread([this, window, context, &error, name] {
        pthread_setname_np(pthread_self(), name);  // for profilers and debuggers
        // The driver's own allocations on this thread, thread-local ones included.
        const ForeignAllocations driver;
        const bool current = SDL_GL_MakeCurrent(window, context) == 0;
        std::unique_lock lock(mutex_);
        // The reference to start()'s local stays valid: start() waits for started_, which is set
        // after this write under the same lock.
        if (!current) error = SDL_GetError();
        started_ = current ? 1 : -1;
        wake_.notify_all();
        if (!current) return;
        for (;;) {
            wake_.wait(lock, [&] { return busy_ || stopping_; });
            // busy_ is looked at before stopping_ counts, so a job already handed over still runs.
            if (!busy_) break;
            lock.unlock();
            if (commands_) {
                const std::lock_guard commands(*commands_);
                heldCommands = commands_;
                job_();
                heldCommands = nullptr;
            } else {
                job_();
            }
            lock.lock();
            job_ = nullptr;
            busy_ = false;
            wake_.notify_all();
        }
        SDL_GL_MakeCurrent(window, nullptr);
    });
    {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return started_ != 0; });
    }
    if (started_ > 0) return true;
    thread_.join();
    if (handedOver_) SDL_GL_MakeCurrent(window, context);
    handedOver_ = false;
    Log::info(std::string("renderer: ") + purpose +
              " stays on the calling thread, its GL context cannot be current on another (" + error + ")");
    return false;
}

void GlThread::post(std::function<void()> job) {
    if (!thread_.joinable()) return job();
    // Declared before the lock, so destroyed after it: mutex_ is free again before the commands
    // lock is retaken.
    const LetGoOfCommands waiting;
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return !busy_; });
    job_ = std::move(job);
    busy_ = true;
    wake_.notify_all();
}

void GlThread::finish() {
    if (!thread_.joinable()) return;
    const LetGoOfCommands waiting;
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return !busy_; });
}

void GlThread::stop() {
    if (!thread_.joinable()) return;
    finish();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    stopping_ = false;
    if (handedOver_) SDL_GL_MakeCurrent(window_, context_);
}

SDL_GLContext createSharedContext(SDL_Window* window, SDL_GLContext current, const char* purpose) {
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    // Creating a context makes it current, so the caller's own is put back.
    SDL_GL_MakeCurrent(window, current);
    if (!context)
        Log::info(std::string("renderer: no second GL context, the drawing thread does ") + purpose +
                  " itself (" + SDL_GetError() + ")");
    return context;
}

}  // namespace platform::detail
