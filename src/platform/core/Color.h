// Colours are linear RGBA in 0..1, as the renderer takes them.
#pragma once

#include "platform/core/Math.h"

namespace platform {

using Color = Vector4;

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
}  // namespace colors

}  // namespace platform
