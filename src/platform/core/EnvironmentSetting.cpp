// Reading a setting is case-blind because people type TRUE and FAIL as often as true and fail.
#include "platform/core/EnvironmentSetting.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {
// Comparing sizes first lets the loop index b by a's positions. The casts matter because
// std::tolower is undefined for a negative char, which a byte above 0x7f can be.
bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

std::optional<bool> EnvironmentSetting::flag(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    const std::string_view value(v);
    for (std::string_view on : {"1", "yes", "true", "on"})
        if (sameWord(value, on)) return true;
    // The empty word makes a variable that is set to nothing count as off, while an unset one has
    // already returned nullopt above.
    for (std::string_view off : {"", "0", "no", "false", "off"})
        if (sameWord(value, off)) return false;
    Log::error(std::string(name) + "=" + v +
               " is neither on (1, yes, true, on) nor off (0, no, false, off); ignored");
    return std::nullopt;
}

std::optional<std::size_t> EnvironmentSetting::choice(const char* name,
                                                      std::initializer_list<std::string_view> words) {
    const char* v = std::getenv(name);
    // Unlike flag, an empty value is treated as unset and gives no error line.
    if (!v || !*v) return std::nullopt;
    std::size_t i = 0;
    std::string listed;
    for (std::string_view word : words) {
        if (sameWord(v, word)) return i;
        // The i++ picks the separator and moves the index on together: no comma before word 0, and
        // i is then the next word's position.
        listed += (i++ ? ", " : "") + std::string(word);
    }
    Log::error(std::string(name) + "=" + v + " is none of " + listed + "; ignored");
    return std::nullopt;
}

}  // namespace platform
