// Paces the local services with the frame: at each frame's start the service worker finishes
// what is due and its replies run, before physics, delayed calls and routines see the frame.
#pragma once

#include "platform/core/EngineSystem.h"

namespace platform {

class ServicesSystem : public EngineSystem {
  public:
    const char* name() const override { return "services"; }
    void beginFrame() override;
};

}  // namespace platform
