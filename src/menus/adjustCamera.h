// Fixes the main camera's aspect ratio at 0.6, so every screen shape shows the same region, and
// fits a view around what a stage must show.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
}

namespace topple {

class adjustCamera : public platform::Cloneable<adjustCamera> {
  public:
    static constexpr float aspect = 0.6f;
    void start() override;

    // Screen share (0..1, origin bottom left) that the points must stay inside: clear of the
    // edges, and below the heads-up display's top bar.
    struct Frame {
        float left = 0.015f, right = 0.97f, bottom = 0.04f, top = 0.88f;
    };
    // Leaves an orthographic camera alone when every point is already in the frame; otherwise
    // widens its view and moves it sideways or up and down, just enough to bring them all in.
    static void fitView(platform::Camera& camera, const std::vector<platform::Vector3>& points, Frame frame);
};

}  // namespace topple
