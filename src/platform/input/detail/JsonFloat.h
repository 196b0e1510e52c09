// A JSON number read into a float, as the input readers keep their values. Private to input.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace platform::detail {

// Null unless the number fits a float: 1e80 is a finite double, but as a float it would become
// infinity, and what is played would no longer be what the file says.
inline std::optional<float> jsonFloat(const nlohmann::json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace platform::detail
