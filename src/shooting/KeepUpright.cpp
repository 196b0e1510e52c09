// The world rotation is reset every frame; the position stays with the parent.
#include "shooting/KeepUpright.h"

#include "platform/core/GameObject.h"

namespace topple {

void KeepUpright::start() {
    update();
}

void KeepUpright::update() {
    transform().setRotation(platform::Quaternion(1, 0, 0, 0));
}

}  // namespace topple
