// Settings a tester gives through the environment (TOPPLE_ADS_NO_FILL, TOPPLE_SIGN_IN, ...): the
// obvious spellings are taken in any case, and a value that means nothing is ignored with one line.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

namespace platform {

class EnvironmentSetting {
  public:
    // True for 1, yes, true, on; false for 0, no, false, off and the empty value; nothing when
    // unset. Anything else is ignored with one error line naming it.
    static std::optional<bool> flag(const char* name);
    // The index of the word the variable holds (compared ignoring case); nothing when it is unset
    // or empty. Any other value is ignored with one error line naming the words it may be.
    static std::optional<std::size_t> choice(const char* name, std::initializer_list<std::string_view> words);

    EnvironmentSetting() = delete;
};

}  // namespace platform
