// What the level controller asks of the ad controller on the persistent "AdManager" object: the
// rewarded video, and the level play its reward pays into. The ad controller implements it, so
// the level needs no knowledge of the ads.
#pragma once

#include <memory>

namespace topple {

class LevelSession;

class RewardOffer {
  public:
    // A video is held, and the ad service answers that it can be shown.
    virtual bool hasRewardedVideo() const = 0;
    virtual bool canShowRewardedVideo() const = 0;
    // A video is held but can no longer be shown (watched or expired): the level start reloads.
    bool rewardedVideoExpired() const { return hasRewardedVideo() && !canShowRewardedVideo(); }
    // A load asked for has not completed yet.
    virtual bool rewardedVideoLoading() const = 0;
    virtual void loadReward() = 0;
    virtual void showRewardAdd() = 0;
    // Writes one log line and nothing else.
    virtual void showInterstitiel() = 0;
    // The level play an earned reward pays into; the link lapses with the play's scene, and a
    // reward earned while none is linked waits for the next.
    virtual void payInto(std::weak_ptr<LevelSession> session) = 0;

  protected:
    ~RewardOffer() = default;
};

}  // namespace topple
