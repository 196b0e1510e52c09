// Two of what a pass gathers for a frame: the engine's thread fills one while the GL thread draws
// from the other. Private to the renderer.
#pragma once

#include <array>

namespace platform::detail {

template <class T>
class FramePair {
  public:
    // On the engine's thread.
    T& gathering() { return frames_[gathering_]; }
    // On the GL thread, or on the engine's while the GL thread is idle.
    T& drawn() { return frames_[gathering_ ^ 1]; }
    const T& drawn() const { return frames_[gathering_ ^ 1]; }
    // With the GL thread idle (after GlThread::finish): the frame gathered is the one drawn next,
    // and the next is gathered into the other. The job posted next orders it for the GL thread.
    void handOver() { gathering_ ^= 1; }
    template <class F>
    void forBoth(F&& f) {
        for (T& t : frames_) f(t);
    }

  private:
    std::array<T, 2> frames_{};
    int gathering_ = 0;
};

}  // namespace platform::detail
