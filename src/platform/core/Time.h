// Game time: real time multiplied by the time scale. Delayed calls and routine waits count it.
#pragma once

namespace platform {

struct TimeState {
    double gameTime = 0;      // seconds of game time since the application started
    double unscaledTime = 0;  // seconds of real time
    float deltaTime = 0;      // game seconds of the current frame
    float unscaledDeltaTime = 0;
    float timeScale = 1.0f;
    double fixedAccumulator = 0;
    long frameCount = 0;
};

class Time {
  public:
    static constexpr float fixedDeltaTime = 0.02f;  // one physics step, in game seconds

    static float time() { return static_cast<float>(timeAsDouble()); }
    static double timeAsDouble();
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float timeScale();
    // Negative or non-finite scales are refused with one error line.
    static void setTimeScale(float scale);
    static long frameCount();
};

}  // namespace platform
