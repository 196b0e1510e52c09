// Routines: C++20 coroutines that wait game seconds, the next frame or an asynchronous
// operation, resumed by the engine's scheduler on the main thread.
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>

namespace platform {

// Completion flag of an asynchronous operation; set from any thread, read on the main thread.
class AsyncOperation {
  public:
    AsyncOperation() : state_(std::make_shared<std::atomic<bool>>(false)) {}
    void complete() const { state_->store(true, std::memory_order_release); }
    bool isDone() const { return state_->load(std::memory_order_acquire); }

  private:
    std::shared_ptr<std::atomic<bool>> state_;
};

struct RoutineWait {
    enum class Kind { None, Seconds, Frame, Operation } kind = Kind::None;
    double untilGameTime = 0;
    long untilFrame = 0;
    AsyncOperation operation;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // game code throws nothing
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Gives up ownership of the coroutine frame (to the scheduler).
    Handle release() { return std::exchange(handle_, {}); }

  private:
    Handle handle_{};
};

// co_await waitSeconds(0.3f): resume after that much game time.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// co_await nextFrame(): resume in the next frame's routine pass.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
// co_await operation: resume once the operation is complete.
struct WaitOperation {
    AsyncOperation operation;
    bool await_ready() const noexcept { return operation.isDone(); }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float seconds) {
    return {seconds};
}
inline NextFrame nextFrame() {
    return {};
}
inline WaitOperation operator co_await(const AsyncOperation& op) {
    return {op};
}

}  // namespace platform
