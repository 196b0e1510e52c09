// A burst of small particles (debris, sparks, smoke puffs) thrown from the object's position.
// Simulated in game time from the engine's random source, so headless runs repeat exactly.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class ParticleSystem : public Cloneable<ParticleSystem> {
  public:
    struct Particle {
        Vector3 position{0.0f};
        Vector3 velocity{0.0f};
        float age = 0;
        float lifetime = 1;
        float size = 0.1f;
    };

    // Settings of the next burst.
    int count = 30;
    Vector4 colour{1.0f, 0.8f, 0.4f, 1.0f};
    float speed = 4.0f;        // initial speed, scattered by `speedSpread` either way
    float speedSpread = 0.5f;  // fraction of speed
    float lifetime = 1.0f;     // seconds of game time, scattered by 25 % either way
    float gravity = 9.81f;     // downward acceleration
    float size = 0.12f;        // edge of each particle's cube at birth; shrinks to nothing
    bool playOnAwake = false;

    void awake() override;
    void update() override;
    void inspect(FieldVisitor& visitor) override;

    // Starts a new burst at the object's current position; particles still alive stay.
    void play();
    // Drops every particle.
    void clear() { particles_.clear(); }
    bool isAlive() const { return !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the simulation by dt seconds of game time (update does this every frame).
    void simulate(float dt);

  private:
    std::vector<Particle> particles_;
};

}  // namespace platform
