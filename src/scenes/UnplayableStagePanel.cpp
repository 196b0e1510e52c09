// The panel that replaces play on a stage whose buildings cannot all be placed.
#include "scenes/UnplayableStagePanel.h"

#include "level/manager.h"
#include "platform/core/Scene.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

// Builds a shade with a centred panel on it, holding a title, a reason, a hint and two buttons,
// and leaves the whole of it hidden. Nothing here decides when it appears: the shade is handed to
// `level` through unplayablePanel, and activating that object brings up everything built under it.
// Both buttons act on `level` as well, through method names.
void buildUnplayableStagePanel(Scene& scene, manager& level, Transform& root) {
    const Color ink{0.12f, 0.14f, 0.20f, 1}, paper{1, 1, 1, 1}, shade{0.05f, 0.07f, 0.12f, 0.62f};
    const Color warn{0.90f, 0.42f, 0.22f, 1}, blue{0.22f, 0.48f, 0.86f, 1};
    GameObject& cover = kit::overlay(scene, "UnplayableStage", root, shade);
    GameObject& panel =
        kit::panel(scene, "Panel", cover.transform(), {0.5f, 0.5f}, {0, 0}, {460, 440}, paper);
    Transform& p = panel.transform();
    kit::label(scene, p,
               {.name = "Title",
                .text = "This stage cannot be played",
                .anchor = {0.5f, 1},
                .position = {0, -56},
                .size = {430, 60},
                .fontSize = 32,
                .colour = warn});
    // Built empty, because the function is given no reason to print; the text has to be set on
    // this label later.
    kit::label(scene, p,
               {.name = "Reason",
                .text = "",
                .anchor = {0.5f, 1},
                .position = {0, -120},
                .size = {430, 40},
                .fontSize = 22,
                .colour = ink});
    kit::label(scene, p,
               {.name = "Hint",
                .text = "Your progress is safe. Pick another stage.",
                .anchor = {0.5f, 1},
                .position = {0, -160},
                .size = {430, 40},
                .fontSize = 22,
                .colour = ink});
    // The method is bound by its name as a string, so renaming it in the manager breaks the button
    // without a compile error.
    kit::button(scene, p,
                {.name = "StagesButton",
                 .caption = "Stages",
                 .position = {0, -40},
                 .size = {320, 70},
                 .colour = blue,
                 .target = &level,
                 .method = "goToStageSelection"});
    kit::button(scene, p,
                {.name = "HomeButton",
                 .caption = "Home",
                 .position = {0, -130},
                 .size = {320, 70},
                 .colour = blue,
                 .target = &level,
                 .method = "goback"});
    cover.setActive(false);
    // The pointer is to the shade, not the inner panel, so one setActive switches both together.
    level.unplayablePanel = &cover;
}

}  // namespace topple
