// Real time, not game time: a notice lasts as long whatever the level's time scale.
#include "platform/services/ServiceOverlay.h"

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace platform {

ServiceOverlay::ServiceOverlay() {
    registerMethod("close", &ServiceOverlay::close);
}

void ServiceOverlay::close() {
    if (gameObject().isDestroyed()) return;
    notifyClosed();
    SceneManager::destroy(gameObject());
}

void ServiceOverlay::update() {
    if (lifetimeSeconds <= 0) return;
    shownFor_ += Time::unscaledDeltaTime();
    if (shownFor_ >= lifetimeSeconds) close();
}

void ServiceOverlay::onDestroy() {
    notifyClosed();
}

void ServiceOverlay::notifyClosed() {
    if (!onClosed) return;
    auto closed = std::move(onClosed);
    onClosed = nullptr;
    closed();
}

}  // namespace platform
