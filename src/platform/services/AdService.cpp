// The local ad service's worker, its clock and its records. The worker runs every completion
// handler; the frame hands it the time it may run up to, or it follows the wall clock.
#include "platform/services/AdService.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/core/Application.h"
#include "platform/core/EnvironmentSetting.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/AdOverlay.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {
// A unit names what it serves; the house adverts answer to any unit the game asks for.
const char* const adapterName = "topple-local-house-ads";
}  // namespace

// The copy is made under the service's mutex. A RewardedAd comes into being with its info_ already
// filled, so unlike a banner's this answer holds a value, even after destroy().
std::optional<ResponseInfo> RewardedAd::GetResponseInfo() const {
    std::lock_guard lock(service_->mutex_);
    return info_;
}

// Empty until the job queued by loadAd() fills info_, which happens on the worker, hence the lock.
// Destroying the view does not clear it.
std::optional<ResponseInfo> BannerView::GetResponseInfo() const {
    std::lock_guard lock(service_->mutex_);
    return info_;
}

AdSettings AdSettings::withEnvironment(AdSettings base) {
    if (const auto noFill = EnvironmentSetting::flag("TOPPLE_ADS_NO_FILL")) base.noFill = *noFill;
    auto seconds = [](const char* name, double& out) {
        const char* v = std::getenv(name);
        if (!v) return;
        char* end = nullptr;
        const double s = std::strtod(v, &end);
        // "2.5" is taken; "5s" stops at the s and is refused. The isfinite test is needed for
        // "nan", which would pass both range comparisons because each is false for it. The bounds
        // 0 and 3600 are themselves accepted.
        if (end == v || *end != '\0' || !std::isfinite(s) || s < 0 || s > 3600) {
            Log::error(std::string("ads: ") + name + "=" + v +
                       " is no number of seconds from 0 to 3600; kept " + std::to_string(out));
            return;
        }
        out = s;
    };
    seconds("TOPPLE_ADS_LOAD_SECONDS", base.loadSeconds);
    seconds("TOPPLE_ADS_VIDEO_SECONDS", base.videoSeconds);
    return base;
}

// The banner's inset belongs to the run (see Canvas): each starts without one.
AdService::AdService(Settings settings, ServiceWorker* worker)
    : settings_(settings), worker_(worker), started_(std::chrono::steady_clock::now()) {}

// Queued jobs capture this and use mutex_ and the ad lists, so the lane is closed before the
// members go, also when applicationEnding() was not called.
AdService::~AdService() {
    stopWorker();
}

AdService* AdService::current() {
    return Application::exists() ? Application::current().system<AdService>() : nullptr;
}

// On the frame clock time stands still between frames, so everything asked for within one frame
// gets the same time. On the wall clock it counts from started_, the origin also given to
// addLane(), so due times and lane agree. Callers hold mutex_.
double AdService::now() const {
    if (settings_.frameClock) return frameClock_;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// report() counts by the "event" text and reads further keys by name, so renaming either here
// changes the report.
void AdService::record(nlohmann::json event) {
    history_.push_back(std::move(event));
}

ServiceWorker::Lane& AdService::lane() {
    // Frame-clocked, the lane runs what each frame releases; on the wall clock, what is due.
    if (!lane_ && !stopping_) {
        if (!worker_) worker_ = ServiceWorker::find();
        if (worker_)
            lane_ = settings_.frameClock ? worker_->addLane() : worker_->addLane(started_);
        else
            Log::error("ads: no service worker in this run; the ad service answers nothing");
    }
    return lane_;
}

// The due time is absolute: with the clock at 12.0 a delay of 1.0 is due at 13.0, and a negative
// delay counts as 0. Jobs may lock mutex_, which the caller holds here, so they must be queued and
// not run within this call.
void AdService::schedule(double delay, std::function<void()> run) {
    if (stopping_) return;
    lane().post(now() + std::max(0.0, delay), std::move(run));
}

void AdService::stopWorker() {
    ServiceWorker::Lane lane;
    {
        std::lock_guard lock(mutex_);
        // Set before the lane closes, so a handler still running can schedule nothing more and
        // lane() makes no new one.
        stopping_ = true;
        lane = lane_;
    }
    // Outside the lock: a handler in progress may still call the service.
    lane.close();
}

void AdService::applicationEnding() {
    // The components whose handlers the jobs would call go before the systems do.
    stopWorker();
}

// The order matters: the clock moves first, then rewards and impressions are queued, then the lane
// is released, and the overlay draws last, from the state the handlers left. With zero-delay jobs
// due at t, lock-step runs them within this same frame.
void AdService::beginFrame() {
    std::unique_lock lock(mutex_);
    if (settings_.frameClock) frameClock_ = Time::unscaledTime();
    const double t = now();
    // videoPaid_ limits this to one payment per show. A 5 second video started at 10.0 pays in the
    // first frame at or after 15.0, and stays on screen until closeVideo().
    if (showing_ && !videoPaid_ && t - videoStarted_ >= settings_.videoSeconds) {
        videoPaid_ = true;
        showing_->state_ = RewardedAd::State::Used;
        record({{"event", "reward"},
                {"unit", showing_->unit_},
                {"type", settings_.reward.type},
                {"amount", settings_.reward.amount}});
        // Handler, reward and count are copied into the job: closing the video clears onReward_,
        // and settings() lets the values change, before the worker gets to it.
        schedule(0, [handler = onReward_, reward = settings_.reward, n = settings_.rewardNotifications] {
            for (int k = 0; k < n && handler; ++k) handler(reward);
        });
    }
    // A loaded banner goes on screen; its impression is recorded once it is there.
    for (auto& b : banners_) {
        // info_ is empty while loading and after a no-fill, so neither gives an impression. In
        // lock-step a load completes in the release below, after this loop, so its banner goes on
        // screen one frame later. shown_ is not reset, so a second load into the view records no
        // second impression.
        if (b->destroyed_ || !b->info_ || b->shown_) continue;
        b->shown_ = true;
        record({{"event", "banner"}, {"name", "impression"}, {"unit", b->unit_}});
        schedule(0, [handler = b->OnAdImpressionRecorded] {
            if (handler) handler();
        });
    }
    const ServiceWorker::Lane lane = stopping_ ? ServiceWorker::Lane() : this->lane();
    const bool lockstep = settings_.frameClock;
    // Load jobs lock mutex_, and in lock-step release() waits for them, so holding it here would
    // hang the frame. The overlay's queries lock it again too, and std::mutex is not recursive.
    lock.unlock();
    // Lock-step: every handler due by this frame has run before the frame goes on.
    if (lockstep) lane.release(t);
    lane.runMainTasks();
    overlay().update(*this);
}

void AdService::setiOSAppPauseOnBackground(bool pause) {
    std::lock_guard lock(mutex_);
    record({{"event", "pause on background"}, {"value", pause}});
}

void AdService::setRequestConfiguration(const RequestConfiguration& configuration) {
    std::lock_guard lock(mutex_);
    configuration_ = configuration;
    record({{"event", "request configuration"},
            {"child directed", configuration.tagForChildDirectedTreatment},
            {"test devices", configuration.testDeviceIds}});
}

void AdService::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::lock_guard lock(mutex_);
    record({{"event", "initialise"}});
    schedule(settings_.initSeconds, [onComplete = std::move(onComplete)] {
        if (onComplete) onComplete({adapterName, true});
    });
}

void AdService::executeInUpdate(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    lane().postToMain(std::move(step));
}

namespace {
nlohmann::json extrasJson(const AdRequest& request) {
    // Started as an object because a default json value is null; a request without extras is then
    // recorded as {}.
    nlohmann::json extras = nlohmann::json::object();
    for (const auto& [k, v] : request.extras) extras[k] = v;
    return extras;
}
}  // namespace

// The request is recorded at once and the outcome after loadSeconds. noFill is read when the job
// runs, so a change made in between still counts.
void AdService::loadRewardedAd(const std::string& unitId, const AdRequest& request,
                               std::function<void(RewardedAd*, const AdError*)> onLoaded) {
    std::lock_guard lock(mutex_);
    requests_.push_back({{"kind", "rewarded"},
                         {"unit", unitId},
                         {"extras", extrasJson(request)},
                         {"keywords", request.keywords}});
    schedule(settings_.loadSeconds, [this, unitId, onLoaded = std::move(onLoaded)] {
        RewardedAd* ad = nullptr;
        std::optional<AdError> error;
        {
            std::lock_guard inner(mutex_);
            if (settings_.noFill) {
                error = AdError{3, "No fill: the local ad service is set to serve no ads."};
                record({{"event", "load"}, {"kind", "rewarded"}, {"unit", unitId}, {"outcome", "no fill"}});
            } else {
                auto video = std::make_unique<RewardedAd>();
                video->service_ = this;
                video->unit_ = unitId;
                // Videos and banners share this counter: a first video gets house-video-1 and a
                // banner loaded next house-banner-2.
                video->info_ = {adapterName, "house-video-" + std::to_string(++responses_)};
                video->loadedAt_ = now();
                // Taken before the move empties the unique_ptr. The vector may grow later, but the
                // ad itself stays where it is, so the pointer handed out keeps its value.
                ad = video.get();
                videos_.push_back(std::move(video));
                record({{"event", "load"}, {"kind", "rewarded"}, {"unit", unitId}, {"outcome", "loaded"}});
            }
        }
        // Called after the inner lock has ended, so the handler may call the service. Just one of
        // the two pointers is set. The error is a local of this job and must be copied if kept.
        if (onLoaded) onLoaded(ad, error ? &*error : nullptr);
    });
}

bool AdService::canShowAd(const RewardedAd* ad) const {
    if (!ad) return false;
    std::lock_guard lock(mutex_);
    // The age runs from the end of the load and must be below the limit: loaded at 10 with 3600
    // seconds, the video is refused from 3610 on.
    return ad->state_ == RewardedAd::State::Ready && now() - ad->loadedAt_ < settings_.expirySeconds;
}

void AdService::show(RewardedAd* ad, std::function<void(const Reward&)> onReward) {
    // Both checks lock mutex_ themselves, so they must come before the lock below. A refusal is
    // silent: no event is recorded and onReward is dropped uncalled.
    if (!canShowAd(ad) || videoShowing()) return;
    std::lock_guard lock(mutex_);
    ad->state_ = RewardedAd::State::Showing;
    showing_ = ad;
    onReward_ = std::move(onReward);
    videoStarted_ = now();
    videoPaid_ = false;
    record({{"event", "show"}, {"unit", ad->unit_}});
}

// Nothing is freed, only the state changes; a second call records no second event. A call made
// while the video is showing has no effect, so it has to be repeated after the close.
void AdService::destroy(RewardedAd* ad) {
    if (!ad) return;
    std::lock_guard lock(mutex_);
    if (ad == showing_) return;  // the video on screen goes when it is closed
    if (ad->state_ != RewardedAd::State::Destroyed)
        record({{"event", "destroy"}, {"kind", "rewarded"}, {"unit", ad->unit_}});
    ad->state_ = RewardedAd::State::Destroyed;
}

// True for a video and for a banner's page. videoPlaying() is true for the video alone, which is
// how the overlay tells the two apart.
bool AdService::videoShowing() const {
    std::lock_guard lock(mutex_);
    return showing_ != nullptr || bannerContentOpen_ != nullptr;
}

bool AdService::videoPlaying() const {
    std::lock_guard lock(mutex_);
    return showing_ != nullptr;
}

double AdService::videoSecondsLeft() const {
    std::lock_guard lock(mutex_);
    if (!showing_) return 0;
    // With 5 seconds started at 10.0 this gives 3.0 at 12.0, and 0 from 15.0 on.
    return std::max(0.0, settings_.videoSeconds - (now() - videoStarted_));
}

void AdService::finishVideo(bool watched) {
    // Caller holds mutex_.
    if (!showing_) return;
    // A video closed early is used up as well and cannot be shown again. A watched one was already
    // marked by beginFrame().
    if (!watched) showing_->state_ = RewardedAd::State::Used;
    record({{"event", "closed"}, {"unit", showing_->unit_}, {"watched", watched}});
    showing_ = nullptr;
    onReward_ = nullptr;
}

void AdService::closeVideo() {
    std::lock_guard lock(mutex_);
    // show() and clickBanner() each refuse while either panel is open, so at most one is open
    // here.
    if (bannerContentOpen_) {
        BannerView* view = bannerContentOpen_;
        bannerContentOpen_ = nullptr;
        record({{"event", "banner"}, {"name", "full screen content closed"}, {"unit", view->unit_}});
        schedule(0, [handler = view->OnAdFullScreenContentClosed] {
            if (handler) handler();
        });
        return;
    }
    // Watched means that beginFrame() has already paid the reward, not that the clock has passed
    // the end.
    finishVideo(videoPaid_);
}

void AdService::clickBanner() {
    std::lock_guard lock(mutex_);
    BannerView* view = nullptr;
    // No early exit: the last match wins, which is the newest view on screen. bannerOnScreen()
    // makes the same choice but locks mutex_ itself, so it cannot be called here.
    for (auto& b : banners_)
        if (!b->destroyed_ && b->shown_) view = b.get();
    if (!view || showing_ || bannerContentOpen_) return;
    bannerContentOpen_ = view;
    record({{"event", "banner"}, {"name", "clicked"}, {"unit", view->unit_}});
    record({{"event", "banner"}, {"name", "full screen content opened"}, {"unit", view->unit_}});
    // One job for both handlers keeps the click ahead of the opening.
    schedule(0, [clicked = view->OnAdClicked, opened = view->OnAdFullScreenContentOpened] {
        if (clicked) clicked();
        if (opened) opened();
    });
}

BannerView* AdService::createBannerView(const std::string& unitId, AdSize size, AdPosition position) {
    BannerView* created = nullptr;
    {
        std::lock_guard lock(mutex_);
        auto view = std::make_unique<BannerView>();
        view->service_ = this;
        view->unit_ = unitId;
        view->size_ = size;
        view->position_ = position;
        banners_.push_back(std::move(view));
        record({{"event", "banner"}, {"name", "created"}, {"unit", unitId}});
        created = banners_.back().get();
    }
    // The room is kept at once, so the frame that asked for the banner already lays out around it.
    overlay().update(*this);
    return created;
}

void AdService::loadAd(BannerView* view, const AdRequest& request) {
    if (!view) return;
    std::lock_guard lock(mutex_);
    requests_.push_back({{"kind", "banner"},
                         {"unit", view->unit_},
                         {"extras", extrasJson(request)},
                         {"keywords", request.keywords}});
    // The raw pointer stays good because destroyed views remain in banners_. A view destroyed
    // while loading gets neither an event nor a handler call.
    schedule(settings_.loadSeconds, [this, view] {
        std::function<void()> loaded;
        std::function<void(const AdError&)> failed;
        AdError error{3, "No fill: the local ad service is set to serve no ads."};
        {
            std::lock_guard inner(mutex_);
            if (view->destroyed_) return;
            if (settings_.noFill) {
                failed = view->OnBannerAdLoadFailed;
                record(
                    {{"event", "load"}, {"kind", "banner"}, {"unit", view->unit_}, {"outcome", "no fill"}});
            } else {
                view->info_ = ResponseInfo{adapterName, "house-banner-" + std::to_string(++responses_)};
                // Handlers are read when the load completes, copied under the lock and called
                // after it. At most one of loaded and failed is set.
                loaded = view->OnBannerAdLoaded;
                record({{"event", "load"}, {"kind", "banner"}, {"unit", view->unit_}, {"outcome", "loaded"}});
                record({{"event", "banner"}, {"name", "loaded"}, {"unit", view->unit_}});
            }
        }
        if (loaded) loaded();
        if (failed) failed(error);
    });
}

// The view stays in banners_ with shown_ unchanged, so every scan of the list has to test
// destroyed_. A page opened from this banner closes with it, without a closed event or handler
// call.
void AdService::destroy(BannerView* view) {
    if (!view) return;
    std::lock_guard lock(mutex_);
    if (view->destroyed_) return;
    view->destroyed_ = true;
    if (bannerContentOpen_ == view) bannerContentOpen_ = nullptr;
    record({{"event", "banner"}, {"name", "destroyed"}, {"unit", view->unit_}});
}

const BannerView* AdService::bannerOnScreen() const {
    std::lock_guard lock(mutex_);
    const BannerView* shown = nullptr;
    for (const auto& b : banners_)
        if (!b->destroyed_ && b->shown_) shown = b.get();
    return shown;
}

// Differs from bannerOnScreen() while a newer view is loading: with A shown and B just created,
// this gives B and the other gives A.
const BannerView* AdService::bannerPlaced() const {
    std::lock_guard lock(mutex_);
    const BannerView* placed = nullptr;
    for (const auto& b : banners_)
        if (!b->destroyed_) placed = b.get();
    return placed;
}

nlohmann::json AdService::history() const {
    std::lock_guard lock(mutex_);
    return history_;
}

std::vector<nlohmann::json> AdService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void AdService::report(nlohmann::json& report) const {
    std::lock_guard lock(mutex_);
    nlohmann::json ads;
    int inits = 0, shows = 0, rewards = 0;
    nlohmann::json loads = nlohmann::json::array(), banner = nlohmann::json::array();
    for (const auto& e : history_) {
        const std::string what = e.value("event", "");
        if (what == "initialise") ++inits;
        if (what == "show") ++shows;
        if (what == "reward") ++rewards;
        if (what == "load")
            loads.push_back({{"kind", e["kind"]}, {"unit", e["unit"]}, {"outcome", e["outcome"]}});
        // A loaded banner leaves two records, one counted in loads and one here; a no-fill appears
        // in loads alone.
        if (what == "banner") banner.push_back(e["name"]);
    }
    ads["initialisations"] = inits;
    ads["loads"] = loads;
    ads["shows"] = shows;
    ads["rewards"] = rewards;
    ads["banner events"] = banner;
    ads["history"] = history_;
    report["ads"] = ads;
}

// Creates just the overlay object. Its canvas is built by the first update that finds a banner
// placed or a panel open, so a run without adverts adds nothing to the scene.
AdOverlay& AdService::overlay() {
    if (!overlay_) overlay_ = std::make_unique<AdOverlay>();
    return *overlay_;
}

}  // namespace platform
