// The frame count is the services' clock: latency in frames keeps runs repeatable.
#include "platform/services/ServicesSystem.h"

#include "platform/core/Time.h"
#include "platform/services/ServiceWorker.h"

namespace platform {

void ServicesSystem::beginFrame() {
    if (ServiceWorker* worker = ServiceWorker::find()) worker->beginFrame(Time::frameCount());
}

}  // namespace platform
