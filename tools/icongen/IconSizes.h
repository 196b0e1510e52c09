// The icon's name (the program's desktop id) and the sizes written, one per folder of the theme.
#pragma once

#include <array>

namespace topple::icongen {

inline constexpr const char* iconName = "org.topple.Topple";
inline constexpr std::array<int, 9> iconSizes{16, 22, 24, 32, 48, 64, 128, 256, 512};

}  // namespace topple::icongen
