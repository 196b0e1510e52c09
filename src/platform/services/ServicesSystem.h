// Paces the local services with the frame: at each frame's start the service worker finishes
// what is due and its replies run, before physics, delayed calls and routines see the frame; at
// its end the stores retry what they keep unsaved, after the frame's own work.
#pragma once

#include "platform/core/EngineSystem.h"

namespace platform {

class ServicesSystem : public EngineSystem {
  public:
    const char* name() const override { return "services"; }
    void beginFrame() override;
    void endFrame() override;
};

}  // namespace platform
