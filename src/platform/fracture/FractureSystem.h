// The fracture layer's part of the frame: it listens to the physics world's contacts, so a strike
// breaks a building in the step where it happens, and checks support once per step.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace platform {

class PhysicsWorld;
struct ContactReport;

class FractureSystem : public EngineSystem {
  public:
    // Joins the running physics world now if there is one, else at the start of the next frame.
    FractureSystem();
    ~FractureSystem() override;
    FractureSystem(const FractureSystem&) = delete;
    FractureSystem& operator=(const FractureSystem&) = delete;

    const char* name() const override { return "fracture"; }
    void beginFrame() override;
    void fixedStep(float dt) override;

    // Free chunks slower than this (m/s) are damped by settleDrag per second until they rest.
    float settleSpeed = 0.5f;
    float settleDrag = 5.0f;

    // Strikes that broke a chunk loose since the system started.
    std::uint64_t strikeCount() const { return strikes_; }

  private:
    void attach();
    void onContacts(const std::vector<ContactReport>& contacts);

    PhysicsWorld* world_ = nullptr;
    int listener_ = 0;
    std::uint64_t strikes_ = 0;
};

}  // namespace platform
