// The ad controller on the persistent "AdManager" object. This build has no ad service yet:
// the controller answers that no rewarded video is ready, so the level play runs without ads.
#pragma once

#include "platform/core/Component.h"

namespace topple {

class manager;

class AdHelper : public platform::Cloneable<AdHelper> {
  public:
    topple::manager* manager = nullptr;  // back reference set by the level start

    // Writes one log line and nothing else.
    void showInterstitiel();
    // A rewarded video object exists (loaded or loading).
    bool hasRewardedVideo() const { return false; }
    // The loaded rewarded video can be shown now.
    bool canShowRewardedVideo() const { return false; }
    // A rewarded video exists but can no longer be shown.
    bool rewardedVideoExpired() const { return false; }
    void loadReward();
    void showRewardAdd();
};

}  // namespace topple
