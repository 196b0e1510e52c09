// The ad controller on the persistent "AdManager" object: sets up the ad service, keeps at most
// one rewarded video, and turns an earned reward into five more shots for the stage in play.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "level/RewardOffer.h"
#include "platform/core/Component.h"
#include "platform/services/AdService.h"

namespace topple {

class AdHelper : public platform::Cloneable<AdHelper>, public RewardOffer {
  public:
    static constexpr int rewardShots = 5;

    AdHelper() = default;
    // Copies what a template holds; a copy has no video and no service of its own yet.
    AdHelper(const AdHelper& other);

    std::string rewardIdAndroid = "topple/rewarded/five-more-shots";  // a setting
    std::string currentRewardAd;                                      // chosen at set-up
    // Written by the service's worker (load completion) and cleared here; read every frame.
    std::atomic<platform::RewardedAd*> rewardedAd{nullptr};
    // Up from a load's request to its completion (cleared by the service's worker).
    std::atomic<bool> rewardLoading{false};
    // Raised by the reward handler on the worker, applied by the next frame's update.
    std::atomic<bool> rewardAddHint{false};
    // The level play a reward pays into, linked by the level start; it lapses with its scene.
    std::weak_ptr<LevelSession> session;

    void awake() override;
    void start() override;
    void update() override;

    // Called by the ad service, possibly off the main thread.
    void HandleInitCompleteAction(const platform::InitializationStatus& status);
    void loadReward() override;
    void showRewardAdd() override;
    void showInterstitiel() override;
    void payInto(std::weak_ptr<LevelSession> play) override { session = std::move(play); }

    // What the level controller asks every frame.
    bool hasRewardedVideo() const override { return rewardedAd.load() != nullptr; }
    bool canShowRewardedVideo() const override;
    bool rewardedVideoLoading() const override { return rewardLoading.load(); }

  private:
    void addHint(LevelSession& play);
    platform::AdService* service_ = nullptr;
};

}  // namespace topple
