// Delayed calls and routines. Entries never outlive their component: its destructor forgets them.
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Time.h"

namespace platform {

// Keeps two lists, pending calls and suspended coroutine frames, and drains each in its own pass
// against the current time. A routine's co_await stores its wait in the promise; the routine pass
// tests that wait and resumes the frames that are ready. Since resumed code can start or stop
// routines, entries are looked up again by handle, and a stop while any routine runs only clears
// the owner, leaving the frame to a sweep once depth_ is back at zero.
Scheduler::~Scheduler() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
}

void Scheduler::invoke(Component& owner, std::string method, double due) {
    calls_.push_back({due, nextSequence_++, &owner, std::move(method)});
}

void Scheduler::cancelInvokes(const Component& owner) {
    std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner; });
}

bool Scheduler::isInvoking(const Component& owner, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const Call& c) { return c.owner == &owner && c.method == method; });
}

void Scheduler::runDueCalls(double now) {
    // Calls scheduled during this pass get numbers from passStart on, so a method that schedules
    // itself again without delay waits for the next pass instead of looping here forever.
    const std::uint64_t passStart = nextSequence_;
    for (;;) {
        // Pick the earliest due call each time: a call may cancel or add others.
        auto best = calls_.end();
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->due > now || it->sequence >= passStart) continue;
            // With now = 5, calls due at 3 (sequence 7), 3 (sequence 4) and 2 (sequence 9) run in
            // the order 9, 4, 7.
            if (best == calls_.end() || it->due < best->due ||
                (it->due == best->due && it->sequence < best->sequence))
                best = it;
        }
        if (best == calls_.end()) return;
        // Taken out of the list before it runs, because the method may add or cancel calls and so
        // invalidate the iterator.
        Call call = std::move(*best);
        calls_.erase(best);
        call.owner->callMethod(call.method);
    }
}

void Scheduler::startRoutine(Component& owner, Routine::Handle handle) {
    if (!handle) return;
    routines_.push_back({&owner, handle});
    resume(routines_.size() - 1);
}

void Scheduler::resume(std::size_t index) {
    Routine::Handle h = routines_[index].handle;
    h.promise().wait = {};
    // A routine that starts another raises this to 2; the inner return leaves it at 1, so only the
    // outermost one sweeps.
    ++depth_;
    h.resume();
    --depth_;
    // The routine may have started or stopped others: find it again by handle.
    auto it =
        std::find_if(routines_.begin(), routines_.end(), [&](const Running& r) { return r.handle == h; });
    // A finished routine loses its owner just as a stopped one does, so one sweep frees both.
    if (it != routines_.end() && h.done()) it->owner = nullptr;
    if (depth_ == 0) sweepStopped();
}

void Scheduler::sweepStopped() {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (!it->owner) {
            it->handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::stopRoutines(const Component& owner) {
    for (auto it = routines_.begin(); it != routines_.end();) {
        if (it->owner == &owner) {
            // While a routine runs, it (or the one that called it) may be the one stopped:
            // destroy frames only once no routine is on the stack.
            if (depth_ > 0) {
                it->owner = nullptr;
                ++it;
                continue;
            }
            it->handle.destroy();
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

void Scheduler::runDueRoutines(double now, long frame) {
    // Handles are collected first because resuming can grow or shrink routines_; a routine started
    // during this pass is not among them.
    std::vector<Routine::Handle> due;
    for (const auto& r : routines_) {
        if (!r.owner) continue;
        const RoutineWait& w = r.handle.promise().wait;
        const bool ready = (w.kind == RoutineWait::Kind::None) ||
                           (w.kind == RoutineWait::Kind::Seconds && now >= w.untilGameTime) ||
                           (w.kind == RoutineWait::Kind::Frame && frame >= w.untilFrame) ||
                           (w.kind == RoutineWait::Kind::Operation && w.operation.isDone());
        if (ready) due.push_back(r.handle);
    }
    for (Routine::Handle h : due) {
        auto it =
            std::find_if(routines_.begin(), routines_.end(), [&](const Running& r) { return r.handle == h; });
        if (it == routines_.end() || !it->owner) continue;  // stopped by an earlier routine this pass
        resume(static_cast<std::size_t>(it - routines_.begin()));
    }
}

void Scheduler::forget(const Component& owner) {
    cancelInvokes(owner);
    stopRoutines(owner);
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Seconds;
    // The end is fixed at suspension: 0.5 seconds awaited at game time 10 are over once now
    // reaches 10.5.
    w.untilGameTime = Time::timeAsDouble() + static_cast<double>(seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Frame;
    w.untilFrame = Time::frameCount() + 1;
}

void WaitOperation::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = RoutineWait::Kind::Operation;
    w.operation = operation;
}

}  // namespace platform
