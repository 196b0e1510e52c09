// nlohmann's dump throws on a string that is not UTF-8 unless asked to replace; every writer
// comes through here so that none forgets to ask.
#include "platform/core/JsonText.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace platform {

std::string JsonText::of(const nlohmann::json& value, int indent) {
    try {
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        return "null";
    }
}

bool JsonText::write(const std::filesystem::path& file, const nlohmann::json& value, int indent,
                     std::string& error) {
    const std::string text = of(value, indent) + "\n";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace platform
