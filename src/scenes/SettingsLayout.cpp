// The rows are buttons (or pairs of them) so that the keys and the pad reach every setting
// through the menu focus, as the mouse does.
#include "scenes/SettingsLayout.h"

#include <string>

#include "menus/BackKey.h"
#include "menus/SettingsScreen.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

namespace {
// Builds the whole settings screen in one call and wires it to the SettingsScreen. Each control
// names its target and a method of it as a string, and the text that shows a setting's value is
// handed back as a pointer for the SettingsScreen to fill in. No setting is read here, so every
// value starts as a dash. The helpers place one row each, at the height the caller passes.
const Color ink{0.12f, 0.14f, 0.20f, 1}, paper{1, 1, 1, 1}, shade{0.05f, 0.07f, 0.12f, 0.62f};
const Color control{0.22f, 0.48f, 0.86f, 1}, go{0.20f, 0.68f, 0.36f, 1};

void rowName(Scene& scene, Transform& panel, const std::string& name, const std::string& text, float y) {
    kit::label(scene, panel,
               {.name = name,
                .text = text,
                .position = {-110, y},
                .size = {220, 64},
                .fontSize = 30,
                .colour = ink,
                .alignment = TextAnchor::MiddleLeft});
}

// A control whose caption shows the setting's value; returns the caption.
Text& valueButton(Scene& scene, Transform& panel, const std::string& name, float y, SettingsScreen& target,
                  const std::string& method) {
    // The method travels as a string, so the compiler does not catch a misspelt name.
    Button& b = kit::button(scene, panel,
                            {.name = name,
                             .caption = "-",
                             .position = {130, y},
                             .size = {180, 64},
                             .colour = control,
                             .target = &target,
                             .method = method});
    // Finds the caption through the button's children: kit::button must keep it as the first child
    // and put a Text on that object, since neither is checked here.
    return *b.gameObject().transform().children().front()->gameObject().getComponent<Text>();
}

// - and + on either side of the volume; returns the volume's text.
Text& volumeRow(Scene& scene, Transform& panel, const std::string& name, float y, SettingsScreen& target,
                const std::string& down, const std::string& up) {
    // The three parts touch without overlapping: centres at 68, 136 and 204 are 68 apart, which is
    // half of a 64 wide button plus half of the 72 wide value. Their names grow from the row's, so
    // "Effects" gives EffectsDown, EffectsValue and EffectsUp.
    kit::button(scene, panel,
                {.name = name + "Down",
                 .caption = "-",
                 .position = {68, y},
                 .size = {64, 64},
                 .colour = control,
                 .target = &target,
                 .method = down});
    Text& value = kit::label(scene, panel,
                             {.name = name + "Value",
                              .text = "-",
                              .position = {136, y},
                              .size = {72, 64},
                              .fontSize = 28,
                              .colour = ink});
    kit::button(scene, panel,
                {.name = name + "Up",
                 .caption = "+",
                 .position = {204, y},
                 .size = {64, 64},
                 .colour = control,
                 .target = &target,
                 .method = up});
    return value;
}
}  // namespace

void buildSettingsScreen(Scene& scene, Transform& root, SettingsScreen& settings, BackKey* back) {
    GameObject& cover = kit::overlay(scene, "Settings", root, shade);
    Transform& panel =
        kit::panel(scene, "Panel", cover.transform(), {0.5f, 0.5f}, {0, 0}, {500, 680}, paper).transform();
    kit::label(scene, panel,
               {.name = "Title",
                .text = "Settings",
                .anchor = {0.5f, 1},
                .position = {0, -52},
                .size = {440, 64},
                .fontSize = 42,
                .colour = ink});
    // Rows step down by 80 from 220 to -180; at 64 high that leaves 16 between neighbours. A name
    // and its control must be given the same height to line up.
    rowName(scene, panel, "SoundName", "Sound", 220);
    // The SettingsScreen keeps the address of a Text that belongs to the scene's objects, so the
    // pointer holds only while this screen exists.
    settings.soundValue = &valueButton(scene, panel, "SoundButton", 220, settings, "switchSound");
    rowName(scene, panel, "EffectsName", "Effects", 140);
    settings.effectsValue = &volumeRow(scene, panel, "Effects", 140, settings, "effectsDown", "effectsUp");
    rowName(scene, panel, "MusicName", "Music", 60);
    settings.musicValue = &volumeRow(scene, panel, "Music", 60, settings, "musicDown", "musicUp");
    rowName(scene, panel, "FullscreenName", "Full screen", -20);
    settings.fullscreenValue =
        &valueButton(scene, panel, "FullscreenButton", -20, settings, "switchFullscreen");
    rowName(scene, panel, "FrameCapName", "Frame cap", -100);
    settings.frameCapValue = &valueButton(scene, panel, "FrameCapButton", -100, settings, "nextFrameCap");
    rowName(scene, panel, "MotionName", "Reduced motion", -180);
    settings.motionValue = &valueButton(scene, panel, "MotionButton", -180, settings, "switchReducedMotion");
    kit::button(scene, panel,
                {.name = "DoneButton",
                 .caption = "Done",
                 .position = {0, -270},
                 .size = {240, 72},
                 .colour = go,
                 .target = &settings,
                 .method = "close"});
    // Everything above hangs under the cover, so switching it off hides the panel and its rows
    // together.
    cover.setActive(false);
    settings.screen = &cover;
    // The layer pairs the cover with the action that closes it. The lambda holds settings by
    // reference, so settings must outlive the layer.
    if (back) back->layers.push_back({&cover, [&settings] { settings.close(); }});
}

}  // namespace topple
