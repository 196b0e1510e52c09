// The frame count is the services' clock: latency in frames keeps runs repeatable.
#include "platform/services/ServicesSystem.h"

#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/services/GamesService.h"
#include "platform/services/ServiceWorker.h"
#include "platform/storage/ProgressStore.h"

namespace platform {

void ServicesSystem::beginFrame() {
    if (ServiceWorker* worker = ServiceWorker::find()) worker->beginFrame(Time::frameCount());
}

void ServicesSystem::endFrame() {
    if (!Application::exists()) return;
    const Services& services = Application::current().services();
    if (auto* store = services.find<ProgressStore>()) store->tick();
    if (auto* games = services.find<GamesService>()) games->tick();
}

}  // namespace platform
