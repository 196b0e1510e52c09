// The small values the local ad service exchanges with its callers: requests with their
// extras, the run-wide request configuration, errors, response information, rewards, sizes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One ad request; extras travel with it to the service (the banner's "npa" marker, say).
struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;
    std::vector<std::string> keywords;

    AdRequest& addExtra(std::string key, std::string value) {
        extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
};

// Applies to every later request of the run.
struct RequestConfiguration {
    static constexpr int tagUnspecified = -1, tagFalse = 0, tagTrue = 1;
    int tagForChildDirectedTreatment = tagUnspecified;
    std::vector<std::string> testDeviceIds;
};

struct InitializationStatus {
    std::string adapter;  // who serves the ads: always the local house-advert service here
    bool ready = false;
};

struct AdError {
    int code = 0;
    std::string message;
    std::string toString() const { return "Code " + std::to_string(code) + ": " + message; }
};

// What served an ad, as text for the log.
struct ResponseInfo {
    std::string adapter;
    std::string responseId;
    std::string toString() const { return "{ adapter: " + adapter + ", response: " + responseId + " }"; }
};

struct Reward {
    std::string type;
    double amount = 0;
};

// Banner sizes in density-independent units; the standard banner is 320 x 50.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize banner() { return {320, 50}; }
};

enum class AdPosition { Top, Bottom };

}  // namespace platform
