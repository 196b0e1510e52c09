// The scene adds this before the relay on the same object: components update in the order they
// were added, so the relay casts from the new place in the same frame.
#include "destruction/RelayAim.h"

#include "destruction/checkTrigger.h"
#include "platform/core/GameObject.h"

namespace topple {

void RelayAim::update() {
    if (!muzzle || !checkTrigger::instance) return;
    const platform::Vector3 strike = checkTrigger::instance->pos;
    const platform::Vector3 line = strike - muzzle->position();
    if (glm::length(line) < 1e-3f) return;
    const platform::Vector3 direction = glm::normalize(line);
    transform().setPositionAndRotation(strike - direction * standOff, platform::lookRotation(direction));
}

}  // namespace topple
