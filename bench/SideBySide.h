// Steps two worlds in turn, one step each with the order alternating, so that a busy machine
// slows both alike; adds each world's milliseconds to its total.
#pragma once

#include <chrono>

namespace topple::bench {

template <class A, class B>
void stepSideBySide(A& a, B& b, int steps, double& msA, double& msB) {
    const auto timed = [](auto& world) {
        const auto start = std::chrono::steady_clock::now();
        world.step();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (int i = 0; i < steps; ++i) {
        if (i % 2 == 0) {
            msA += timed(a);
            msB += timed(b);
        } else {
            msB += timed(b);
            msA += timed(a);
        }
    }
}

}  // namespace topple::bench
