// The run report's "extras" section: what the extra launchers of the running scene fired, where
// their previews stand and what the cup noticed.
#pragma once

#include <nlohmann/json.hpp>

namespace topple {

// Null when the running scene has neither launcher.
nlohmann::json extrasReport();

}  // namespace topple
