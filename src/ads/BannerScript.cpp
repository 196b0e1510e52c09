// The banner component. Its event handlers run on the ad service's worker and only log.
#include "ads/BannerScript.h"

#include "ads/AdCommon.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace topple {

using namespace platform;

// The atomics and service_ are left out of the list, so they take the header's defaults; until the
// copy's own start finds a service, its load, show and request methods return at once.
BannerScript::BannerScript(const BannerScript& other)
    : Cloneable(other),
      rewardIdAndroid(other.rewardIdAndroid),
      bannerIdAndroid(other.bannerIdAndroid),
      currentRewardAd(other.currentRewardAd),
      currentBannerAd(other.currentBannerAd) {}

void BannerScript::awake() {
    gameObject().dontDestroyOnLoad();
}

void BannerScript::start() {
    service_ = AdService::current();
    if (!service_) {
        Log::error("ads: this run has no ad service; no banner will be shown");
        return;
    }
    AdCommon::setUp(*service_,
                    [this](const InitializationStatus& status) { HandleInitCompleteAction(status); });
    // The units may be chosen after setUp because the initialisation handler only queues its load,
    // which reads currentRewardAd when the queue runs.
    currentRewardAd = rewardIdAndroid;
    currentBannerAd = bannerIdAndroid;
    if (Application::isDevelopmentBuild()) {
        currentRewardAd = AdCommon::sampleRewardedUnit;
        currentBannerAd = AdCommon::sampleBannerUnit;
        Log::info("isDebug");
    }
    // Must follow the choice of units, as it reads currentBannerAd at once; it does not wait for
    // the initialisation handler.
    RequestBannerAd();
}

void BannerScript::HandleInitCompleteAction(const InitializationStatus&) {
    // The queued call captures this, so the component has to be alive when it runs.
    service_->executeInUpdate([this] {
        Log::info("ads loadReward started");
        loadReward();
    });
}

void BannerScript::loadReward() {
    if (service_) AdCommon::loadReward(*service_, currentRewardAd, rewardedAd);
}

void BannerScript::showRewardAdd() {
    if (service_) AdCommon::showReward(*service_, rewardedAd, rewardAddHint);
}

void BannerScript::RequestBannerAd() {
    if (!service_) return;
    // The old view goes before its successor is created, so repeated requests do not stack
    // banners. After DestroyBannerAd this is a second destroy of the same view.
    if (BannerView* old = bannerView.load()) service_->destroy(old);
    bannerView.store(service_->createBannerView(currentBannerAd, AdSize::banner(), AdPosition::Bottom));
    // Goes between the store and the load: it finds the view through bannerView, and handlers
    // attached after loadAd could miss the outcome.
    ListenToAdEvents();
    service_->loadAd(bannerView.load(), CreateAdRequest());
}

void BannerScript::DestroyBannerAd() {
    // The reference keeps naming the destroyed view; the service takes a second destroy calmly.
    if (BannerView* view = bannerView.load(); view && service_) service_->destroy(view);
}

AdRequest BannerScript::CreateAdRequest() const {
    AdRequest request;
    request.addExtra("npa", "1");  // non-personalised ads
    return request;
}

// Needs a view in bannerView, since the pointer is used without a null check.
void BannerScript::ListenToAdEvents() {
    BannerView* view = bannerView.load();
    view->OnBannerAdLoaded = [this] {
        // Reads the view held when the event arrives, which may be a newer one; with no view or no
        // response info the line ends after the colon.
        const BannerView* held = bannerView.load();
        const auto info = held ? held->GetResponseInfo() : std::nullopt;
        Log::info("Banner view loaded an ad with response : " + (info ? info->toString() : std::string()));
    };
    view->OnBannerAdLoadFailed = [](const AdError& error) {
        Log::error("Banner view failed to load an ad with error : " + error.toString());
    };
    view->OnAdPaid = [](std::int64_t amount, const std::string& currency) {
        // The amount is logged unconverted: 1500 and "EUR" give "Banner view paid 1500 EUR."
        Log::info("Banner view paid " + std::to_string(amount) + " " + currency + ".");
    };
    view->OnAdImpressionRecorded = [] { Log::info("Banner view recorded an impression."); };
    view->OnAdClicked = [] { Log::info("Banner view was clicked."); };
    view->OnAdFullScreenContentOpened = [] { Log::info("Banner view full screen content opened."); };
    view->OnAdFullScreenContentClosed = [] { Log::info("Banner view full screen content closed."); };
}

}  // namespace topple
