// How much of the window's resolution the 3D pass draws at: lowered a step when frames run over
// their budget, raised again when the frame would fit at the step above. The interface is always
// drawn at the window's own resolution. Plain logic, no GL.
#pragma once

#include <array>
#include <cstddef>

namespace platform::detail {

class DynamicResolution {
  public:
    // Linear scales of the 3D pass (0.5 draws a quarter of the pixels).
    static constexpr std::array<float, 5> steps{1.0f, 0.85f, 0.7f, 0.6f, 0.5f};
    static constexpr double budgetMs = 1000.0 / 60.0;

    // The whole frame's time, once per frame.
    void frame(double frameMs);
    float scale() const { return steps[static_cast<std::size_t>(step_)]; }
    // Off: the scale stays at 1.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

  private:
    bool enabled_ = false;
    int step_ = 0;
    double average_ = 0;   // of recent frame times
    int sinceChange_ = 0;  // frames since the scale last changed
    int over_ = 0;         // frames in a row whose average ran over the budget
};

}  // namespace platform::detail
