// A thread that holds a GL context and runs one job at a time, handed to it by another thread.
// Private to the renderer.
#pragma once

#include <SDL2/SDL.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace platform::detail {

// Before start() and after stop() jobs run on the calling thread, whose context is current.
class GlThread {
  public:
    GlThread() = default;
    GlThread(const GlThread&) = delete;
    GlThread& operator=(const GlThread&) = delete;
    ~GlThread() { stop(); }

    // Takes the context over: it is current on the new thread, and on no other; if it was
    // current on the calling thread, it is no longer. False, with the reason logged as
    // `purpose`, when the new thread cannot make it current (EGL lets a surface be current on
    // one thread only): then no thread is started, and a context taken from the calling thread
    // is current there again. `name` (15 characters at most) is what profilers call the thread.
    bool start(SDL_Window* window, SDL_GLContext context, const char* purpose, const char* name);

    // Every job runs holding `commands` (set before the first job), which another thread holds
    // while it issues commands too, so that the two never issue them at once. A job that waits
    // on that thread (post, finish, or a wait of the other's own) lets go of it meanwhile.
    void serialiseWith(std::mutex* commands) { commands_ = commands; }

    // Hands a job over once the one before is done, and returns without waiting for it.
    void post(std::function<void()> job);
    // Waits until the last job is done.
    void finish();
    void call(std::function<void()> job) {
        post(std::move(job));
        finish();
    }
    // Ends the thread; a context taken from the calling thread is current there again.
    void stop();

  private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;  // the job in hand while busy_
    bool busy_ = false;
    bool stopping_ = false;
    int started_ = 0;  // 1 once the thread holds the context, -1 if it could not take it
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool handedOver_ = false;  // the context was the starting thread's current one
    std::mutex* commands_ = nullptr;
};

// Within a job holding the lock of serialiseWith, while it waits on the thread it is serialised
// with: that thread may be waiting for the lock itself. Elsewhere it does nothing.
class LetGoOfCommands {
  public:
    LetGoOfCommands();
    ~LetGoOfCommands();
    LetGoOfCommands(const LetGoOfCommands&) = delete;
    LetGoOfCommands& operator=(const LetGoOfCommands&) = delete;

  private:
    std::mutex* held_;
};

// A second context for `window` that shares the current one's objects, for a thread of its own;
// the current context stays current. Null, with the reason logged as `purpose`, when the driver
// gives none.
SDL_GLContext createSharedContext(SDL_Window* window, SDL_GLContext current, const char* purpose);

}  // namespace platform::detail
