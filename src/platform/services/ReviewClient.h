// The store's in-app review flow, served locally: a request and a launch, each an asynchronous
// operation that completes on the service worker thread. The launched flow shows the rating
// dialogue unless the player has rated already; the choice is kept by the games service.
#pragma once

#include <memory>

#include "platform/core/Routine.h"

namespace platform {

class ReviewClient {
  public:
    // What a completed request carries: an error code (0: none) and, without error, the
    // information the launch needs.
    struct ReviewInfo {
        bool alreadyRated = false;
        int rating = 0;  // the stars given, when rated
        // The player asked (the Rate control), rather than the game at a moment of its choosing:
        // a player who has rated then sees the rating and may change it.
        bool askedByPlayer = false;
    };
    class Request {
      public:
        AsyncOperation operation;
        // Valid once the operation is done.
        int error() const;
        ReviewInfo info() const;

      private:
        friend class ReviewClient;
        struct Result {
            int error = 0;
            ReviewInfo info;
        };
        std::shared_ptr<Result> result_ = std::make_shared<Result>();
    };

    // Asks the store for a review flow; the games service's settings may make it fail.
    Request requestReviewFlow();
    // Runs the flow; the operation completes when the dialogue is gone, or at once (a few
    // frames later) when the store decides not to show it (rated, and not asked by the player).
    AsyncOperation launchReviewFlow(const ReviewInfo& info);
};

}  // namespace platform
