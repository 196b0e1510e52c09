// Laid out on the game's 600 x 1000 reference from the bottom-left corner, as the Hint control
// is from the bottom-right, so the two stand side by side at every window shape.
#include "scenes/ReplayBar.h"

#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/SceneKit.h"

namespace topple {

platform::Text& ReplayBar::build(platform::Scene& scene, const std::string& keys) {
    platform::GameObject& canvas = kit::canvas(scene, name, 100);
    platform::GameObject& band =
        kit::panel(scene, "ReplayBand", canvas.transform(), {0, 0}, {215, 60}, {410, 64}, {0, 0, 0, 0.6f});
    band.getComponent<platform::Image>()->raycastTarget = false;
    kit::label(scene, band.transform(),
               {.name = "ReplayKeys", .text = keys, .position = {0, -15}, .size = {400, 28}, .fontSize = 15});
    return kit::label(scene, band.transform(),
                      {.name = "ReplayStatus", .position = {0, 15}, .size = {400, 28}, .fontSize = 17});
}

}  // namespace topple
