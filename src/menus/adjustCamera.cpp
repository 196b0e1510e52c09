// A scene without a main camera is left as it is.
#include "menus/adjustCamera.h"

#include "platform/render/Camera.h"

namespace topple {

void adjustCamera::start() {
    if (platform::Camera* camera = platform::Camera::main()) camera->setAspect(aspect);
}

}  // namespace topple
