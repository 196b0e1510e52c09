// Laid out on the game's 600 x 1000 reference like the level's panels, a little under the middle
// so that the standing world shows above it.
#include "scenes/WatchEndPanel.h"

#include "platform/core/Scene.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

// Shows two buttons and records which one was pressed in choice, which stays None until then;
// nothing here acts on it. The constructor registers both handlers under the same strings that
// build gives the buttons, so a renamed handler must change in both places.
WatchEndPanel::WatchEndPanel() {
    registerMethod("again", &WatchEndPanel::again);
    registerMethod("back", &WatchEndPanel::back);
}

WatchEndPanel& WatchEndPanel::build(Scene& scene) {
    GameObject& canvas = kit::canvas(scene, "WatchEnd", 110);
    // Added before the buttons, which need its address as their target.
    auto& end = canvas.addComponent<WatchEndPanel>();
    // On the 1000 high reference, an anchor of 0.42 puts the panel 80 under the middle.
    GameObject& panel =
        kit::panel(scene, "Panel", canvas.transform(), {0.5f, 0.42f}, {0, 0}, {460, 220}, {1, 1, 1, 0.95f});
    kit::label(scene, panel.transform(),
               {.name = "Title",
                .text = "That was your winning play",
                .anchor = {0.5f, 1},
                .position = {0, -48},
                .size = {430, 50},
                .fontSize = 30,
                .colour = {0.12f, 0.14f, 0.20f, 1}});
    // Centres 210 apart and widths of 190 leave 20 between the two buttons.
    kit::button(scene, panel.transform(),
                {.name = "AgainButton",
                 .caption = "Watch again",
                 .anchor = {0.5f, 0},
                 .position = {-105, 60},
                 .size = {190, 64},
                 .colour = {0.22f, 0.48f, 0.86f, 1},
                 .target = &end,
                 .method = "again"});
    kit::button(scene, panel.transform(),
                {.name = "BackButton",
                 .caption = "Back",
                 .anchor = {0.5f, 0},
                 .position = {105, 60},
                 .size = {190, 64},
                 .colour = {0.20f, 0.68f, 0.36f, 1},
                 .target = &end,
                 .method = "back"});
    return end;
}

}  // namespace topple
