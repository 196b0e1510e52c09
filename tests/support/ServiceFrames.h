// Drives the local services without a running game: frames begun by hand on the service worker,
// and a sign-in that waits for its answer the way the game's frames would.
#pragma once

#include <memory>

#include "platform/core/Application.h"
#include "platform/core/Installed.h"
#include "platform/services/GamesService.h"
#include "platform/services/ServiceWorker.h"

namespace topple::test {

// An application with a service worker installed, for service tests that run no game.
struct ServiceHost {
    platform::Application app;
    platform::Installed<platform::ServiceWorker> worker{app, std::make_unique<platform::ServiceWorker>()};
};

// Begins `n` frames of the current service worker.
inline void runServiceFrames(int n) {
    auto& worker = platform::ServiceWorker::current();
    for (int i = 0; i < n; ++i) worker.beginFrame(worker.frame() + 1);
}

// Signs in and runs service frames until the answer has arrived; returns whether it succeeded.
inline bool signInNow(platform::GamesService& service) {
    int answer = -1;
    service.authenticate([&answer](bool ok) { answer = ok ? 1 : 0; });
    for (int frames = 0; answer < 0 && frames < 1000; ++frames) runServiceFrames(1);
    return answer == 1;
}

}  // namespace topple::test
