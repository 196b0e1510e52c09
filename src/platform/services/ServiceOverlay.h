// The root of a service's own screen (achievements, leaderboards, rating, a notice): closes on
// its control or after a time, and tells its owner once, however it goes.
#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace platform {

class ServiceOverlay : public Cloneable<ServiceOverlay> {
  public:
    ServiceOverlay();
    // Real seconds after which the screen closes by itself; 0 keeps it until closed.
    float lifetimeSeconds = 0;
    // Called once when the screen goes: closed, timed out or left with its scene.
    std::function<void()> onClosed;

    void close();
    void update() override;
    void onDestroy() override;

  private:
    void notifyClosed();
    float shownFor_ = 0;
};

}  // namespace platform
