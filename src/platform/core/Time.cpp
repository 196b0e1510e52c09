// Static time accessors over the running application's clock.
#include "platform/core/Time.h"

#include <cmath>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace platform {
namespace {
// Reads the clock values straight from the running application's TimeState, so the accessors are
// for use while an application exists; the time scale is the one value written here.
TimeState& state() {
    return Application::current().timeState();
}
}  // namespace

double Time::timeAsDouble() {
    return state().gameTime;
}
float Time::deltaTime() {
    return state().deltaTime;
}
float Time::unscaledTime() {
    return static_cast<float>(state().unscaledTime);
}
float Time::unscaledDeltaTime() {
    return state().unscaledDeltaTime;
}
float Time::timeScale() {
    return state().timeScale;
}
long Time::frameCount() {
    return state().frameCount;
}

void Time::setTimeScale(float scale) {
    // NaN compares false with everything, so scale < 0 alone would let it through. Zero is
    // accepted.
    if (!std::isfinite(scale) || scale < 0) {
        Log::error("Time::setTimeScale: " + std::to_string(scale) + " is not a time scale");
        return;
    }
    state().timeScale = scale;
}

}  // namespace platform
