// Fixes the main camera's aspect ratio at 0.6 on portrait screens, so they all show the same
// region (wider screens see more beside it), and fits a view around what a stage must show.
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
    // Portrait screens from 9:16 to 3:4 all show the same 0.6 region. A screen wider than 3:4
    // shows that region whole in the middle and more of the world beside it at the screen's own
    // aspect, so nothing is stretched sideways.
    static constexpr float widestFixed = 0.75f;
    // The aspect the camera takes on a screen of this width / height.
    static float aspectFor(float screenAspect);
    void start() override;
    // Follows the screen's shape, which a window may change at any frame.
    void update() override;

    // Screen share (0..1, origin bottom left) that the points must stay inside: clear of the
    // edges, and below the heads-up display's top bar.
    struct Frame {
        float left = 0.015f, right = 0.97f, bottom = 0.04f, top = 0.88f;
    };
    // Leaves an orthographic camera alone when every point is already in the frame; otherwise
    // widens its view and moves it sideways or up and down, just enough to bring them all in.
    // The fit is made in the 0.6 region, so it holds at every aspect the camera may take later.
    static void fitView(platform::Camera& camera, const std::vector<platform::Vector3>& points, Frame frame);

  private:
    static void fitIn(platform::Camera& camera, const std::vector<platform::Vector3>& points, Frame frame);
};

}  // namespace topple
