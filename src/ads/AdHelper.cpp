// The ad controller: set-up once, the reward applied on the main thread in the frame after it
// was earned. Service handlers only publish a pointer or a flag, with atomic stores.
#include "ads/AdHelper.h"

#include "ads/AdCommon.h"
#include "level/LevelSession.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "shooting/BallFire.h"

namespace topple {

using namespace platform;

AdHelper::AdHelper(const AdHelper& other)
    : Cloneable(other),
      rewardIdAndroid(other.rewardIdAndroid),
      currentRewardAd(other.currentRewardAd),
      session(other.session) {}

void AdHelper::awake() {
    gameObject().dontDestroyOnLoad();
}

void AdHelper::start() {
    service_ = AdService::current();
    if (!service_) {
        Log::error("ads: this run has no ad service; no rewarded video will be offered");
        return;
    }
    AdCommon::setUp(*service_,
                    [this](const InitializationStatus& status) { HandleInitCompleteAction(status); });
    currentRewardAd = rewardIdAndroid;  // the same unit on every platform
    if (Application::isDevelopmentBuild()) {
        currentRewardAd = AdCommon::sampleRewardedUnit;
        Log::info("isDebug");
    }
}

void AdHelper::HandleInitCompleteAction(const InitializationStatus&) {
    // The service calls this on its worker: the load itself is the main thread's.
    service_->executeInUpdate([this] {
        Log::info("ads loadReward started");
        loadReward();
    });
}

void AdHelper::loadReward() {
    if (service_) AdCommon::loadReward(*service_, currentRewardAd, rewardedAd, &rewardLoading);
}

void AdHelper::showRewardAdd() {
    if (service_) AdCommon::showReward(*service_, rewardedAd, rewardAddHint);
}

bool AdHelper::canShowRewardedVideo() const {
    return service_ && service_->canShowAd(rewardedAd.load());
}

void AdHelper::showInterstitiel() {
    Log::info("ads showInterstitiel debut1");
}

void AdHelper::update() {
    // A video watched or skipped (or expired) is followed by a new load once it has left the
    // screen, so the offer of more shots comes back; a failed load is not retried.
    if (service_ && !service_->videoShowing() && rewardedVideoExpired()) loadReward();
    // A reward earned while no level play is linked waits for the next one.
    if (!rewardAddHint.load()) return;
    const std::shared_ptr<LevelSession> play = session.lock();
    if (!play) return;
    addHint(*play);
    rewardAddHint.store(false);
}

void AdHelper::addHint(LevelSession& play) {
    // The display follows the shots; the level controller hides the out-of-shots panel.
    play.grantShots(rewardShots);
    if (auto* cannon = SceneManager::findObjectOfType<BallFire>()) cannon->setEnabled(true);
}

}  // namespace topple
