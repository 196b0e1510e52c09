// Delayed calls by method name and suspended routines, both keyed by their owning component.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class Component;

class Scheduler {
  public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void invoke(Component& owner, std::string method, double dueGameTime);
    void cancelInvokes(const Component& owner);
    bool isInvoking(const Component& owner, std::string_view method) const;
    // Calls, in order of due time then of scheduling, every call due by now that was scheduled
    // before this pass began.
    void runDueCalls(double now);

    // Takes ownership of a routine and runs it up to its first wait.
    void startRoutine(Component& owner, Routine::Handle handle);
    void stopRoutines(const Component& owner);
    // Resumes, in start order, every routine whose wait is over.
    void runDueRoutines(double now, long frame);
    std::size_t routineCount() const { return routines_.size(); }
    std::size_t pendingCallCount() const { return calls_.size(); }

    // Drops everything that belongs to a component that is going away.
    void forget(const Component& owner);

  private:
    struct Call {
        double due;
        std::uint64_t sequence;
        Component* owner;
        std::string method;
    };
    struct Running {
        Component* owner;
        Routine::Handle handle;
    };
    void resume(std::size_t index);
    void sweepStopped();

    std::vector<Call> calls_;
    std::vector<Running> routines_;
    std::uint64_t nextSequence_ = 0;
    int depth_ = 0;  // routines currently on the stack
};

}  // namespace platform
