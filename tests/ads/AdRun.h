// A headless level play with the real local ad service, fast enough for tests: the run's
// "AdManager" controller and banner, the level controller they serve, and frame helpers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ads/AdCommon.h"
#include "ads/AdHelper.h"
#include "ads/BannerScript.h"
#include "level/manager.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/services/AdService.h"
#include "scenes/GameRuntime.h"
#include "shooting/BallFire.h"
#include "support/RunProgram.h"
#include "support/Shots.h"

namespace topple::test {

// Short loads and a short video, so a test sees a whole round in a few seconds of frames.
inline platform::AdSettings quickAds() {
    platform::AdSettings s;
    s.initSeconds = 0.1;
    s.loadSeconds = 0.5;
    s.videoSeconds = 1.0;
    return s;
}

class AdRun {
  public:
    explicit AdRun(platform::AdSettings ads = quickAds(), bool development = false, int stage = 0) {
        platform::Log::clear();
        RunOptions options;
        options.dataDir = dir_.path();
        options.seed = 1;
        options.scene = "MainScene";
        options.stage = stage;
        options.development = development;
        options.ads = ads;
        runtime_ = std::make_unique<GameRuntime>(options);
        EXPECT_TRUE(runtime_->start());
        app().runFrame();
    }

    platform::Application& app() { return runtime_->app(); }
    manager& level() { return *manager::instance; }
    AdHelper& helper() { return *platform::SceneManager::find("AdManager")->getComponent<AdHelper>(); }
    BannerScript& banner() { return *platform::SceneManager::find("Banner")->getComponent<BannerScript>(); }
    platform::AdService& service() { return *platform::AdService::current(); }

    // Frames until `done` holds (checked after each frame); false when it never did.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 900) {
        for (int k = 0; k < maxFrames; ++k) {
            app().runFrame();
            if (done()) return true;
        }
        return false;
    }
    bool waitForVideo() {
        return runUntil([this] { return helper().canShowRewardedVideo(); });
    }
    // The shots are gone: the cannon stops and the out-of-shots panel opens, as at the end of play.
    void runOutOfShots() {
        spendShots(*manager::instance->session);
        BallFire::instance->setEnabled(false);
        level().checkBullet0();
        app().runFrame();
    }
    // Events of the service's history with this "event" value.
    int count(const std::string& event, const std::string& key = "", const std::string& value = "") {
        int n = 0;
        for (const auto& e : service().history())
            n += e.value("event", "") == event && (key.empty() || e.value(key, "") == value);
        return n;
    }
    static int linesWith(const std::string& text, platform::LogLevel level = platform::LogLevel::Info) {
        int n = 0;
        for (const auto& l : platform::Log::lines()) n += l.level == level && l.text == text;
        return n;
    }

  private:
    TempDir dir_;
    std::unique_ptr<GameRuntime> runtime_;
};

}  // namespace topple::test
