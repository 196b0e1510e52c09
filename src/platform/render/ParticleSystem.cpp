// Burst emission and simple ballistic motion of particles.
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FieldVisitor.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"

namespace platform {

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::update() {
    simulate(Time::deltaTime());
}

void ParticleSystem::inspect(FieldVisitor& v) {
    v.field("count", count);
    v.field("colour", colour);
    v.field("speed", speed);
    v.field("speedSpread", speedSpread);
    v.field("lifetime", lifetime);
    v.field("gravity", gravity);
    v.field("size", size);
    v.field("playOnAwake", playOnAwake);
    v.readOnly("alive", std::to_string(particles_.size()));
}

void ParticleSystem::play() {
    const Vector3 origin = transform().position();
    // A negative count is taken as zero here, because cast to size_t it would ask for an enormous
    // reserve. The loop below then emits nothing.
    particles_.reserve(particles_.size() + static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        // Uniform direction on the sphere: uniform height and uniform angle around it.
        const float z = Random::range(-1.0f, 1.0f);
        const float angle = Random::range(0.0f, 6.2831853f);
        // At height z the unit sphere's circle has this radius: z = 0.6 gives 0.8. The clamp keeps
        // rounding from passing a negative number to the root.
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vector3 direction(r * std::cos(angle), z, r * std::sin(angle));
        Particle p;
        p.position = origin;
        // Speed 4 with a spread of 0.5 gives 2 to 6. The random draws run in a fixed order for
        // each particle, so reordering them changes what a given seed produces.
        p.velocity = direction * (speed * (1.0f + Random::range(-speedSpread, speedSpread)));
        // The floor keeps a lifetime above zero even when the setting is zero or negative.
        p.lifetime = std::max(0.01f, lifetime * Random::range(0.75f, 1.25f));
        p.size = size;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (particles_.empty() || dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so the step already moves with the new speed. The path
        // therefore depends slightly on the size of dt.
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    // Removed in the same step in which the age reaches the lifetime, so particles() holds only
    // living ones after a step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
}

}  // namespace platform
