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
    int fpsCap = 0;  // frames a second at most; 0: none
    bool reduceMotion = false;

    // What the store holds; each unusable value says so in one log line and is clamped or passed over.
    static GameSettings read(const platform::ProgressStore& store);
    // The five values in force, under their keys.
    nlohmann::json toJson() const;
};

}  // namespace topple
