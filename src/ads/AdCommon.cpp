// The set-up and rewarded-video steps shared by AdHelper and BannerScript.
#include "ads/AdCommon.h"

#include "platform/core/Log.h"

namespace topple {

using namespace platform;

void AdCommon::setUp(AdService& service, std::function<void(const InitializationStatus&)> onInitialised) {
    service.setiOSAppPauseOnBackground(true);
    RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = RequestConfiguration::tagUnspecified;
    configuration.testDeviceIds = {"SIMULATOR", testDeviceId};
    service.setRequestConfiguration(configuration);
    service.initialize(std::move(onInitialised));
}

void AdCommon::loadReward(AdService& service, const std::string& unit, std::atomic<RewardedAd*>& slot,
                          std::atomic<bool>* loading) {
    if (RewardedAd* held = slot.load()) {
        service.destroy(held);
        slot.store(nullptr);
    }
    Log::info("ads Loading the rewarded ad.");
    const AdRequest request;  // plain: no extras, no keywords
    if (loading) loading->store(true);
    service.loadRewardedAd(unit, request, [&slot, loading](RewardedAd* ad, const AdError* error) {
        if (!ad || error) {
            Log::error(std::string(" ads Rewarded ad failed to load an ad with error : ") +
                       (error ? error->toString() : std::string()));
            if (loading) loading->store(false);
            return;
        }
        const auto info = ad->GetResponseInfo();
        Log::info("ads Rewarded ad loaded with response : " + (info ? info->toString() : std::string()));
        // The video first: a reader that sees the load over finds it held.
        slot.store(ad);
        if (loading) loading->store(false);
    });
}

// Returns silently when no ad is held or the service refuses it. The flag is captured by reference
// and must outlive the showing; it is only ever set here, so clearing it falls to the caller. The
// ad stays in the slot until the next loadReward destroys it.
void AdCommon::showReward(AdService& service, std::atomic<RewardedAd*>& slot, std::atomic<bool>& earned) {
    RewardedAd* ad = slot.load();
    if (!ad || !service.canShowAd(ad)) return;
    // Whatever the service reports as the reward, the game grants its own fixed amount.
    service.show(ad, [&earned](const Reward&) { earned.store(true); });
}

}  // namespace topple
