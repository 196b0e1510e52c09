// The player's settings as the game uses them: read from the progress store under the game's
// own keys, with a stored value out of range or of the wrong kind clamped or left at its default.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {
class ProgressStore;
}

namespace topple {

struct GameSettings {
    static constexpr std::string_view EFFECTS_VOLUME = "SETTING_EFFECTS_VOLUME";
    static constexpr std::string_view MUSIC_VOLUME = "SETTING_MUSIC_VOLUME";
    static constexpr std::string_view FULLSCREEN = "SETTING_FULLSCREEN";
    static constexpr std::string_view FPS_CAP = "SETTING_FPS_CAP";
    static constexpr std::string_view REDUCE_MOTION = "SETTING_REDUCE_MOTION";

    int effectsVolume = 80;  // 0..100
    int musicVolume = 60;    // 0..100
    bool fullscreen = false;
    int fpsCap = -1;  // frames a second at most; 0: none; -1: the display's refresh rate
    bool reduceMotion = false;

    // What the store holds; each unusable value says so in one log line and is clamped or passed over.
    static GameSettings read(const platform::ProgressStore& store);
    // The five values in force, under their keys.
    nlohmann::json toJson() const;

    // The running game's settings: read from its store when first asked for, then kept as the
    // settings screen changes them.
    static GameSettings& inForce();
    // Changes one setting (a key above), clamped to its range: stored at once and put in force
    // (the effects' volume, the window). False, with one line, for a key that is not a setting.
    static bool change(std::string_view key, int value);
    // Puts the settings in force where a run plays them: the effects' volume, the window.
    void apply() const;
};

}  // namespace topple
