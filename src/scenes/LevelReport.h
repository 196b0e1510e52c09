// The run report's "level" section: what the level play placed, fired and achieved.
#pragma once

#include <nlohmann/json.hpp>

namespace topple {

// Null when no level scene has run.
nlohmann::json levelReport();

}  // namespace topple
