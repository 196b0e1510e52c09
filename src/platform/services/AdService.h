// The local ad service: request configuration, initialisation, a main-thread queue, rewarded
// videos and banners, all served on this machine as house adverts of the game itself. Its
// completion handlers run on the run's service worker, on a lane of its own, as a networked
// service's would run on a thread of the service.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/EngineSystem.h"
#include "platform/services/AdTypes.h"
#include "platform/services/ServiceWorker.h"

namespace platform {

class AdOverlay;
class AdService;

// A rewarded video the service has loaded. The service owns it for the whole run, so a
// reference kept after destroy() stays safe to ask about (it answers that it cannot be shown).
class RewardedAd {
  public:
    // Safe from any thread.
    std::optional<ResponseInfo> GetResponseInfo() const;
    const std::string& unitId() const { return unit_; }

  private:
    friend class AdService;
    enum class State { Ready, Showing, Used, Destroyed };
    AdService* service_ = nullptr;
    std::string unit_;
    ResponseInfo info_;
    double loadedAt_ = 0;
    State state_ = State::Ready;
};

// A banner slot at the top or bottom of the screen. Handlers are set before loading and are
// called on the service's worker thread; like the video, the view lives as long as the service.
class BannerView {
  public:
    std::function<void()> OnBannerAdLoaded;
    std::function<void(const AdError&)> OnBannerAdLoadFailed;
    std::function<void(std::int64_t amount, const std::string& currency)> OnAdPaid;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;

    // None until an ad has loaded into the view. Safe from any thread.
    std::optional<ResponseInfo> GetResponseInfo() const;
    const std::string& unitId() const { return unit_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

  private:
    friend class AdService;
    AdService* service_ = nullptr;
    std::string unit_;
    AdSize size_;
    AdPosition position_ = AdPosition::Bottom;
    std::optional<ResponseInfo> info_;
    bool destroyed_ = false;
    bool shown_ = false;
};

// How the local service behaves; set before its first request.
struct AdSettings {
    double initSeconds = 0.2;       // initialisation takes this long
    double loadSeconds = 1.0;       // every load takes this long
    bool noFill = false;            // every load fails with "no fill"
    double videoSeconds = 5.0;      // a rewarded video runs this long before it pays
    double expirySeconds = 3600.0;  // a video loaded this long ago can no longer be shown
    // Frames drive the worker: its clock is the frames' real time and each frame waits
    // until the handlers due by then have run, so the same input gives the same run.
    // Off, the worker keeps the wall clock and its handlers race the frames (window runs).
    bool frameClock = true;
    Reward reward{"shots", 5};  // what a watched video reports; the game decides what it is worth
    // Calls of the reward handler per watched video: networks have been seen to repeat it.
    int rewardNotifications = 1;

    // `base` with what the environment sets: TOPPLE_ADS_NO_FILL=1, TOPPLE_ADS_LOAD_SECONDS=S,
    // TOPPLE_ADS_VIDEO_SECONDS=S. A value that is no number of seconds from 0 to 3600 is
    // refused with one error line.
    static AdSettings withEnvironment(AdSettings base);
};

class AdService : public EngineSystem {
  public:
    using Settings = AdSettings;

    // Handlers run on `worker`; without one, on the running application's, found at the first
    // request.
    explicit AdService(Settings settings = {}, ServiceWorker* worker = nullptr);
    ~AdService() override;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // The service of the running application, or null when the run has none.
    static AdService* current();

    // Main thread. The calls of a set-up, in their usual order.
    void setiOSAppPauseOnBackground(bool pause);
    void setRequestConfiguration(const RequestConfiguration& configuration);
    // The handler runs once, on the worker thread.
    void initialize(std::function<void(const InitializationStatus&)> onComplete);
    // Any thread: the step runs on the main thread at the start of a later frame.
    void executeInUpdate(std::function<void()> step);

    // Main thread. The handler runs once on the worker thread with (video, none) or (none, error).
    void loadRewardedAd(const std::string& unitId, const AdRequest& request,
                        std::function<void(RewardedAd*, const AdError*)> onLoaded);
    // Any thread: true while the video may be shown; false once shown, expired or destroyed.
    bool canShowAd(const RewardedAd* ad) const;
    // Main thread: opens the full-screen video. The reward handler runs on the worker thread
    // when the video has been watched to its end; closing it earlier earns nothing.
    void show(RewardedAd* ad, std::function<void(const Reward&)> onReward);
    void destroy(RewardedAd* ad);

    // Main thread: banners. A destroyed view may be destroyed again; nothing happens then.
    BannerView* createBannerView(const std::string& unitId, AdSize size, AdPosition position);
    void loadAd(BannerView* view, const AdRequest& request);
    void destroy(BannerView* view);

    // The full-screen panel (a video, or the page a banner click opened) and the banner on
    // screen (main thread).
    bool videoShowing() const;
    bool videoPlaying() const;
    double videoSecondsLeft() const;
    void closeVideo();
    void clickBanner();
    void closeBannerContent();
    // The banner on screen, if any.
    const BannerView* bannerOnScreen() const;
    // The banner whose place is kept on screen: the newest view not destroyed, shown or still
    // loading or left without an ad, so the screen keeps the same room from its request on.
    const BannerView* bannerPlaced() const;

    Settings& settings() { return settings_; }
    // Everything asked of and delivered by the service, oldest first (any thread).
    nlohmann::json history() const;
    // Requests in the order made: {"kind", "unit", "extras"} (any thread).
    std::vector<nlohmann::json> requests() const;

    const char* name() const override { return "ads"; }
    void beginFrame() override;
    void applicationEnding() override;
    void report(nlohmann::json& report) const override;

  private:
    friend class RewardedAd;
    friend class BannerView;
    double now() const;                                      // the worker's clock, seconds
    void schedule(double delay, std::function<void()> run);  // caller holds mutex_
    ServiceWorker::Lane& lane();                             // caller holds mutex_
    void record(nlohmann::json event);                       // caller holds mutex_
    void stopWorker();
    void finishVideo(bool watched);
    AdOverlay& overlay();

    Settings settings_;
    mutable std::mutex mutex_;
    double frameClock_ = 0;  // frames' real seconds (main thread writes, under mutex_)
    ServiceWorker* worker_;  // the one asked for, else found at the first request
    ServiceWorker::Lane lane_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<RewardedAd>> videos_;
    std::vector<std::unique_ptr<BannerView>> banners_;
    nlohmann::json history_ = nlohmann::json::array();
    std::vector<nlohmann::json> requests_;
    RequestConfiguration configuration_;
    std::uint64_t responses_ = 0;
    std::chrono::steady_clock::time_point started_;

    // Main-thread state of the video on screen.
    RewardedAd* showing_ = nullptr;
    std::function<void(const Reward&)> onReward_;
    double videoStarted_ = 0;
    bool videoPaid_ = false;
    BannerView* bannerContentOpen_ = nullptr;
    std::unique_ptr<AdOverlay> overlay_;
};

}  // namespace platform
