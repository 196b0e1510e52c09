// Stand-in ad controller until the local ad service exists.
#include "ads/AdHelper.h"

#include "platform/core/Log.h"

namespace topple {

void AdHelper::showInterstitiel() {
    platform::Log::info("ads showInterstitiel");
}

void AdHelper::loadReward() {
    platform::Log::info("ads loadReward: no ad service in this build");
}

void AdHelper::showRewardAdd() {
    platform::Log::info("ads showRewardAdd: no rewarded video is ready");
}

}  // namespace topple
