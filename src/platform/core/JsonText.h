// JSON as text, for every file and stream the game writes: always valid JSON, whatever bytes its
// strings carry (a stored value, a path), and never an exception.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class JsonText {
  public:
    // `value` as text, on one line (indent < 0) or indented. A byte sequence that is not UTF-8
    // becomes U+FFFD, so the text always parses; an allocation failure gives "null".
    static std::string of(const nlohmann::json& value, int indent = -1);
    // Writes of(value, indent) and a newline to `file`, replacing it; false, with `error`, when the
    // file cannot be written whole.
    static bool write(const std::filesystem::path& file, const nlohmann::json& value, int indent,
                      std::string& error);

    JsonText() = delete;
};

}  // namespace platform
