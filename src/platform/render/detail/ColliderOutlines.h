// Outlines of the colliders of the running scenes, for the developer overlay.
#pragma once

#include <vector>

#include "platform/render/GLRenderer.h"

namespace platform::detail {

// Appends the world-space edges of every collider in the simulation: dynamic bodies green,
// kinematic ones orange, static colliders grey, triggers cyan, sleeping bodies dimmed.
void colliderOutlines(std::vector<GLRenderer::DebugLine>& out);

}  // namespace platform::detail
