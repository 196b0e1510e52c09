// The life timer: game time since start, then the object goes at the end of the frame.
#include "platform/fracture/LifeTimer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform {

void LifeTimer::start() {
    startedAt_ = Time::timeAsDouble();
}

void LifeTimer::update() {
    if (gameObject().isDestroyed()) return;
    if (Time::timeAsDouble() - startedAt_ > static_cast<double>(lifetime))
        gameObject().scene().destroy(gameObject());
}

}  // namespace platform
