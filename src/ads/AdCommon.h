// What the ad controller and the banner component do alike: the service's set-up and the
// rewarded video's load and show, with the log lines both write.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/services/AdService.h"

namespace topple {

class AdCommon {
  public:
    // The 32-digit test device identifier the request configuration names (a setting).
    static constexpr const char* testDeviceId = "7A3F0C9E21B84D6F95E0A1C3B7D2F846";
    // The development build's sample units of the local service (settings).
    static constexpr const char* sampleRewardedUnit = "topple-sample/rewarded";
    static constexpr const char* sampleBannerUnit = "topple-sample/banner";

    // Pause on background, the test devices, the request configuration with the unspecified
    // child-directed tag (-1), then initialisation with the handler.
    static void setUp(platform::AdService& service,
                      std::function<void(const platform::InitializationStatus&)> onInitialised);
    // Destroys a held video first; the slot stays empty until a load succeeds. The completion
    // handler, on the service's worker, only logs and publishes the video; `loading`, when given,
    // is up from the request until the load has completed either way.
    static void loadReward(platform::AdService& service, const std::string& unit,
                           std::atomic<platform::RewardedAd*>& slot, std::atomic<bool>* loading = nullptr);
    // Shows the held video if it can be shown; a watched video raises `earned`. Silent otherwise.
    static void showReward(platform::AdService& service, std::atomic<platform::RewardedAd*>& slot,
                           std::atomic<bool>& earned);
};

}  // namespace topple
