// A subsystem of the frame (input, physics, interface, drawing, audio). Each hook runs at its
// place in the frame; the core knows nothing else about the system.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace platform {

class Scene;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual const char* name() const = 0;
    // First in the frame: read input.
    virtual void beginFrame() {}
    // One physics step of dt game seconds; contact notifications are delivered inside.
    virtual void fixedStep(float /*dt*/) {}
    // After every update: hit tests and immediate-mode drawing of the interface.
    virtual void interfacePass() {}
    // Drawing of the frame.
    virtual void render() {}
    // Last in the frame, after scene loads.
    virtual void endFrame() {}
    // Around scene changes, so a system can drop what belonged to the old scene.
    virtual void sceneUnloading(Scene& /*scene*/) {}
    virtual void sceneLoaded(Scene& /*scene*/) {}
    // The application is about to end, before its scenes go: stop calling into components.
    virtual void applicationEnding() {}
    // Adds this system's section to the run report.
    virtual void report(nlohmann::json& /*report*/) const {}
};

}  // namespace platform
