// The choice of the 3D pass's resolution from recent frame times.
#include "platform/render/detail/DynamicResolution.h"

namespace platform::detail {
namespace {
// Frames the average must settle over after a change before the next one; raising waits longer,
// so a frame that only just fits does not flicker between two steps.
constexpr int settleDown = 8;
constexpr int settleUp = 45;
constexpr double smoothing = 0.15;
// Lowered only after this many frames in a row over the budget: one slow frame is no trend.
constexpr int overInARow = 4;
// Raised when the frame, at the step above, would still fit this share of the budget.
constexpr double headroom = 0.85;
// The share of a frame that goes with the pixels the 3D pass draws; the rest (physics, updates,
// the interface, the copy up) stays whatever the scale.
constexpr double drawnShare = 0.75;
}  // namespace

void DynamicResolution::setEnabled(bool on) {
    enabled_ = on;
    step_ = 0;
    average_ = 0;
    sinceChange_ = 0;
    over_ = 0;
}

void DynamicResolution::frame(double frameMs) {
    if (!enabled_ || !(frameMs >= 0)) return;
    average_ = sinceChange_ == 0 ? frameMs : average_ + (frameMs - average_) * smoothing;
    ++sinceChange_;
    over_ = average_ > budgetMs ? over_ + 1 : 0;
    const int last = static_cast<int>(steps.size()) - 1;
    if (over_ >= overInARow && step_ < last && sinceChange_ > settleDown) {
        ++step_;
        sinceChange_ = 0;
        over_ = 0;
        return;
    }
    if (step_ > 0 && sinceChange_ > settleUp) {
        // The drawn share goes with the pixels, so with the square of the scale.
        const double ratio =
            steps[static_cast<std::size_t>(step_ - 1)] / steps[static_cast<std::size_t>(step_)];
        const double expected = average_ * (1 - drawnShare + drawnShare * ratio * ratio);
        if (expected < budgetMs * headroom) {
            --step_;
            sinceChange_ = 0;
        }
    }
}

}  // namespace platform::detail
