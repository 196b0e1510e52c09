// The run report's "services" section: sign-in, achievements, scores and the review flow.
#pragma once

#include <nlohmann/json.hpp>

namespace platform {
class GamesService;
}

namespace topple {

nlohmann::json servicesReport(const platform::GamesService& games);

}  // namespace topple
