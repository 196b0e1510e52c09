// Shared by the engine-core tests: a component that records its lifecycle and offers one method
// for delayed calls, and an application with three scenes that each hold one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"

namespace core_test {

using namespace platform;

inline std::vector<std::string> events;

// Records its lifecycle and offers one method for delayed calls.
class Recorder : public Cloneable<Recorder> {
  public:
    explicit Recorder(std::string label = "r") : label(std::move(label)) {
        registerMethod("ping", &Recorder::ping);
    }
    void awake() override { events.push_back(label + ":awake"); }
    void onEnable() override { events.push_back(label + ":enable"); }
    void start() override { events.push_back(label + ":start"); }
    void update() override { ++updates; }
    void onDisable() override { events.push_back(label + ":disable"); }
    void onDestroy() override { events.push_back(label + ":destroy"); }
    void ping() {
        events.push_back(label + ":ping@" + std::to_string(Time::time()));
        pingTimes.push_back(Time::time());
    }
    std::string label;
    int updates = 0;
    std::vector<float> pingTimes;
};

class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        events.clear();
        Log::clear();
        SceneManager::registerScene("A", [](Scene& s) { s.createObject("a").addComponent<Recorder>("a"); });
        SceneManager::registerScene("B", [](Scene& s) { s.createObject("b").addComponent<Recorder>("b"); });
        SceneManager::registerScene("C", [](Scene& s) { s.createObject("c").addComponent<Recorder>("c"); });
    }
    Application app;
};
}  // namespace core_test
