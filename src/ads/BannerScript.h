// A banner at the bottom of the screen that stays up across scene loads. It sets the ad service
// up as the ad controller does and loads a rewarded video of its own, which nothing offers.
#pragma once

#include <atomic>
#include <string>

#include "platform/core/Component.h"
#include "platform/services/AdService.h"

namespace topple {

class BannerScript : public platform::Cloneable<BannerScript> {
  public:
    BannerScript() = default;
    // Copies the settings; a copy holds no banner and no video.
    BannerScript(const BannerScript& other);

    std::string rewardIdAndroid = "topple/rewarded/banner";  // a setting
    std::string bannerIdAndroid = "topple/banner/bottom";    // a setting
    // Read by the loaded handler on the service's worker, hence published atomically.
    std::atomic<platform::BannerView*> bannerView{nullptr};
    std::string currentRewardAd;
    std::string currentBannerAd;
    std::atomic<platform::RewardedAd*> rewardedAd{nullptr};
    std::atomic<bool> rewardAddHint{false};  // nothing reads it

    void awake() override;
    void start() override;

    void HandleInitCompleteAction(const platform::InitializationStatus& status);
    void loadReward();
    void showRewardAdd();
    void RequestBannerAd();
    void DestroyBannerAd();

  private:
    platform::AdRequest CreateAdRequest() const;
    void ListenToAdEvents();
    platform::AdService* service_ = nullptr;
};

}  // namespace topple
