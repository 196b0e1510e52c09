// The scene adds this before the relay on the same object: components update in the order they
// were added, so the relay casts from the new place in the same frame.
#include "destruction/RelayAim.h"

#include "destruction/checkTrigger.h"
#include "platform/core/GameObject.h"

namespace topple {

void RelayAim::update() {
    if (!view || !checkTrigger::instance) return;
    const platform::Vector3 forward = view->forward();
    transform().setPositionAndRotation(checkTrigger::instance->pos - forward * standOff, view->rotation());
}

}  // namespace topple
