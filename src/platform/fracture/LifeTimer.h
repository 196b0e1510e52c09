// Removes its object once it has lived longer than its lifetime (thrown objects, debris).
#pragma once

#include "platform/core/Component.h"

namespace platform {

class LifeTimer : public Cloneable<LifeTimer> {
  public:
    LifeTimer() = default;
    explicit LifeTimer(float lifetime) : lifetime(lifetime) {}

    // Seconds of game time, counted from the timer's start.
    float lifetime = 10;

    void start() override;
    void update() override;

  private:
    double startedAt_ = 0;
};

}  // namespace platform
