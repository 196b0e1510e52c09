// Both operations finish on the service worker, as a store's do on its own threads; the game's
// routine sees them from the main thread through the operations' flags.
#include "platform/services/ReviewClient.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/services/GamesService.h"
#include "platform/services/ServiceScreens.h"
#include "platform/services/ServiceWorker.h"

namespace platform {

int ReviewClient::Request::error() const {
    return result_->error;
}

ReviewClient::ReviewInfo ReviewClient::Request::info() const {
    return result_->info;
}

ReviewClient::Request ReviewClient::requestReviewFlow() {
    GamesService& store = GamesService::current();
    auto& activity = store.reviewActivity();
    ++activity.requests;
    const auto& settings = store.settings();
    const int error = settings.reviewRequestFails ? settings.reviewErrorCode : 0;
    if (error != 0) ++activity.failedRequests;
    const int rating = store.rating().value_or(0);
    Request request;
    ServiceWorker::current().post(settings.latencyFrames,
                                  [result = request.result_, op = request.operation, error, rating] {
                                      result->error = error;
                                      result->info.alreadyRated = rating > 0;
                                      result->info.rating = rating;
                                      op.complete();
                                  });
    return request;
}

AsyncOperation ReviewClient::launchReviewFlow(const ReviewInfo& info) {
    GamesService& store = GamesService::current();
    ++store.reviewActivity().launches;
    const int latency = store.settings().latencyFrames;
    AsyncOperation done;
    auto& worker = ServiceWorker::current();
    if (info.alreadyRated && !info.askedByPlayer) {
        // The store keeps quiet once the player has rated: the flow is over with nothing shown.
        worker.post(latency, [done] { done.complete(); });
        return done;
    }
    const int rated = info.alreadyRated ? info.rating : 0;
    worker.post(latency, {}, [done, latency, rated] {
        if (!Application::exists()) {  // no game to show the dialogue over: the flow is over
            done.complete();
            return;
        }
        ++GamesService::current().reviewActivity().dialoguesShown;
        ServiceScreens::ratingDialogue(
            [](int stars) {
                if (stars > 0 && !GamesService::current().saveRating(stars))
                    Log::error("review: the rating could not be kept");
            },
            [done, latency] {
                // Closed as the run ends, the worker may be gone already: the flow is over at once.
                if (ServiceWorker* w = ServiceWorker::find())
                    w->post(latency / 2, [done] { done.complete(); });
                else
                    done.complete();
            },
            rated);
    });
    return done;
}

}  // namespace platform
