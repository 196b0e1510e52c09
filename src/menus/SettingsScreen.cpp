// Every change goes through GameSettings, which stores it and puts it in force at once; the
// sound switch keeps its own key and its "true"/"false" text, as the pause panel writes it.
#include "menus/SettingsScreen.h"

#include <algorithm>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/storage/ProgressStore.h"
#include "platform/ui/Text.h"
#include "progress/Constantes.h"
#include "progress/GameSettings.h"

namespace topple {

namespace {
// Turns each press into a changed setting and fresh captions. The switch and step methods share
// one path: read the value in force, hand the new one to GameSettings::change (the sound switch
// writes to the ProgressStore instead), then call refresh, which reads everything again. No copy
// of a setting is held here. A caption or overlay pointer left null is skipped, so a screen may
// leave some out.
void show(platform::Text* t, const std::string& text) {
    if (t) t->text = text;
}
const char* onOff(bool on) {
    return on ? "On" : "Off";
}
}  // namespace

SettingsScreen::SettingsScreen() {
    registerMethod("open", &SettingsScreen::open);
    registerMethod("close", &SettingsScreen::close);
    registerMethod("switchSound", &SettingsScreen::switchSound);
    registerMethod("effectsDown", &SettingsScreen::effectsDown);
    registerMethod("effectsUp", &SettingsScreen::effectsUp);
    registerMethod("musicDown", &SettingsScreen::musicDown);
    registerMethod("musicUp", &SettingsScreen::musicUp);
    registerMethod("switchFullscreen", &SettingsScreen::switchFullscreen);
    registerMethod("nextFrameCap", &SettingsScreen::nextFrameCap);
    registerMethod("switchReducedMotion", &SettingsScreen::switchReducedMotion);
}

void SettingsScreen::open() {
    // Captions are rewritten before the overlay shows, since settings may have changed while it
    // was hidden.
    refresh();
    if (screen) screen->setActive(true);
}

void SettingsScreen::close() {
    if (screen) screen->setActive(false);
    // Runs after the overlay is hidden, so shown() is already false inside the callback.
    if (closed) closed();
}

bool SettingsScreen::shown() const {
    return screen && screen->activeInHierarchy();
}

void SettingsScreen::switchSound() {
    platform::ProgressStore::current().setString(Constantes::SOUND_ON,
                                                 Constantes::getSoundOn() ? "false" : "true");
    refresh();
}

void SettingsScreen::effectsDown() {
    // No limit is applied here: from 5 this passes -5 to change. The caption then shows what is in
    // force, not what was asked for.
    GameSettings::change(GameSettings::EFFECTS_VOLUME, GameSettings::inForce().effectsVolume - volumeStep);
    refresh();
}

void SettingsScreen::effectsUp() {
    GameSettings::change(GameSettings::EFFECTS_VOLUME, GameSettings::inForce().effectsVolume + volumeStep);
    refresh();
}

void SettingsScreen::musicDown() {
    GameSettings::change(GameSettings::MUSIC_VOLUME, GameSettings::inForce().musicVolume - volumeStep);
    refresh();
}

void SettingsScreen::musicUp() {
    GameSettings::change(GameSettings::MUSIC_VOLUME, GameSettings::inForce().musicVolume + volumeStep);
    refresh();
}

void SettingsScreen::switchFullscreen() {
    GameSettings::change(GameSettings::FULLSCREEN, GameSettings::inForce().fullscreen ? 0 : 1);
    refresh();
}

void SettingsScreen::nextFrameCap() {
    // A cap stored by hand that is not in the list starts the round again.
    const auto* at = std::find(frameCaps.begin(), frameCaps.end(), GameSettings::inForce().fpsCap);
    // The missing case is tested first, because at + 1 may not be formed from end(). 144 leads to
    // 0, 0 wraps to -1, and a stored 75 also gives -1.
    const auto* next = at == frameCaps.end() || at + 1 == frameCaps.end() ? frameCaps.begin() : at + 1;
    GameSettings::change(GameSettings::FPS_CAP, *next);
    refresh();
}

void SettingsScreen::switchReducedMotion() {
    GameSettings::change(GameSettings::REDUCE_MOTION, GameSettings::inForce().reduceMotion ? 0 : 1);
    refresh();
}

std::string SettingsScreen::frameCapCaption(int fps) {
    // Any negative cap reads as the display's rate, not just the -1 in the list.
    if (fps < 0) return "Display";
    if (fps == 0) return "None";
    return std::to_string(fps) + " fps";
}

void SettingsScreen::refresh() {
    const GameSettings& s = GameSettings::inForce();
    show(soundValue, onOff(Constantes::getSoundOn()));
    show(effectsValue, std::to_string(s.effectsVolume) + "%");
    show(musicValue, std::to_string(s.musicVolume) + "%");
    show(fullscreenValue, onOff(s.fullscreen));
    show(frameCapValue, frameCapCaption(s.fpsCap));
    show(motionValue, onOff(s.reduceMotion));
}

}  // namespace topple
