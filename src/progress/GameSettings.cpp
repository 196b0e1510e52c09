// Values are read as the store holds them: a number where a number belongs, else the default.
#include "progress/GameSettings.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/storage/ProgressStore.h"
#include "platform/window/WindowControl.h"

namespace topple {
namespace {
using platform::ProgressStore;

// The stored integer under key within [lo, hi], or def when there is none that is usable.
int readInt(const ProgressStore& store, std::string_view key, int lo, int hi, int def) {
    // The first entry with the key decides. A key that is absent falls through to the last return
    // and yields the default without a log line, since a store that has never held the setting is
    // an ordinary case.
    for (const auto& e : store.entries()) {
        if (e.key != key) continue;
        // Both tests matter: an entry can be usable yet hold another type. The log line quotes the
        // text value of a usable entry and otherwise shows the entry as stored.
        if (!e.usable || e.type != ProgressStore::ValueType::Int) {
            platform::Log::error("settings: " + std::string(key) + " holds " +
                                 (e.usable ? "'" + e.stringValue + "'" : e.stored) +
                                 ", not a whole number; the default " + std::to_string(def) + " is used");
            return def;
        }
        // A volume stored as 130 becomes 100 and is logged. The store is const here, so the
        // out-of-range number stays in it and is clamped again at the next read.
        const int v = std::clamp(e.intValue, lo, hi);
        if (v != e.intValue)
            platform::Log::error("settings: " + std::string(key) + " holds " + std::to_string(e.intValue) +
                                 ", outside " + std::to_string(lo) + " to " + std::to_string(hi) + "; " +
                                 std::to_string(v) + " is used");
        return v;
    }
    return def;
}
}  // namespace

GameSettings GameSettings::read(const ProgressStore& store) {
    // The defaults come from the struct's own initialisers, so an absent key leaves 80, 60 or -1
    // in place.
    GameSettings s;
    s.effectsVolume = readInt(store, EFFECTS_VOLUME, 0, 100, s.effectsVolume);
    s.musicVolume = readInt(store, MUSIC_VOLUME, 0, 100, s.musicVolume);
    // Flags are whole numbers held to 0 and 1, so a stored 5 clamps to 1 and counts as on.
    s.fullscreen = readInt(store, FULLSCREEN, 0, 1, 0) == 1;
    s.fpsCap = readInt(store, FPS_CAP, -1, 1000, s.fpsCap);
    s.reduceMotion = readInt(store, REDUCE_MOTION, 0, 1, 0) == 1;
    return s;
}

namespace {
// The optional tells "not read yet" from settings that merely equal the defaults.
struct Live {
    std::optional<GameSettings> settings;
};
}  // namespace

GameSettings& GameSettings::inForce() {
    auto& live = platform::Application::running("the game's settings").values().get<Live>();
    // Later calls return the same object, so an edit made through the reference is seen by
    // everyone who asks.
    if (!live.settings) live.settings = read(ProgressStore::current());
    return *live.settings;
}

bool GameSettings::change(std::string_view key, int value) {
    GameSettings& s = inForce();
    // Takes the value after clamping, so memory and store agree: 250 for a volume puts 100 in
    // both.
    int stored = 0;
    if (key == EFFECTS_VOLUME)
        stored = s.effectsVolume = std::clamp(value, 0, 100);
    else if (key == MUSIC_VOLUME)
        stored = s.musicVolume = std::clamp(value, 0, 100);
    else if (key == FULLSCREEN)
        stored = (s.fullscreen = value != 0) ? 1 : 0;
    else if (key == FPS_CAP)
        stored = s.fpsCap = std::clamp(value, -1, 1000);
    else if (key == REDUCE_MOTION)
        stored = (s.reduceMotion = value != 0) ? 1 : 0;
    else {
        platform::Log::error("settings: " + std::string(key) + " is not a setting");
        // Leaves before the store is touched, so an unknown key is never written.
        return false;
    }
    ProgressStore::current().setInt(key, stored);
    if (key == FULLSCREEN)
        platform::WindowControl::current().requestFullscreen(s.fullscreen);
    else if (key == FPS_CAP)
        platform::WindowControl::current().requestFrameCap(s.fpsCap);
    else
        s.apply();
    return true;
}

void GameSettings::apply() const {
    // Without an audio system there is nothing to set. The percentage becomes a fraction: 80 gives
    // 0.8.
    if (auto* audio = platform::AudioSystem::current()) audio->setEffectsVolume(effectsVolume / 100.0f);
}

nlohmann::json GameSettings::toJson() const {
    return {{std::string(EFFECTS_VOLUME), effectsVolume},
            {std::string(MUSIC_VOLUME), musicVolume},
            {std::string(FULLSCREEN), fullscreen ? 1 : 0},
            {std::string(FPS_CAP), fpsCap},
            {std::string(REDUCE_MOTION), reduceMotion ? 1 : 0}};
}

}  // namespace topple
