// Values are read as the store holds them: a number where a number belongs, else the default.
#include "progress/GameSettings.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/ProgressStore.h"

namespace topple {
namespace {
using platform::ProgressStore;

// The stored integer under key within [lo, hi], or def when there is none that is usable.
int readInt(const ProgressStore& store, std::string_view key, int lo, int hi, int def) {
    for (const auto& e : store.entries()) {
        if (e.key != key) continue;
        if (!e.usable || e.type != ProgressStore::ValueType::Int) {
            platform::Log::error("settings: " + std::string(key) + " holds " +
                                 (e.usable ? "'" + e.stringValue + "'" : e.stored) +
                                 ", not a whole number; the default " + std::to_string(def) + " is used");
            return def;
        }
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
    GameSettings s;
    s.effectsVolume = readInt(store, EFFECTS_VOLUME, 0, 100, s.effectsVolume);
    s.musicVolume = readInt(store, MUSIC_VOLUME, 0, 100, s.musicVolume);
    s.fullscreen = readInt(store, FULLSCREEN, 0, 1, 0) == 1;
    s.fpsCap = readInt(store, FPS_CAP, 0, 1000, s.fpsCap);
    s.reduceMotion = readInt(store, REDUCE_MOTION, 0, 1, 0) == 1;
    return s;
}

nlohmann::json GameSettings::toJson() const {
    return {{std::string(EFFECTS_VOLUME), effectsVolume},
            {std::string(MUSIC_VOLUME), musicVolume},
            {std::string(FULLSCREEN), fullscreen ? 1 : 0},
            {std::string(FPS_CAP), fpsCap},
            {std::string(REDUCE_MOTION), reduceMotion ? 1 : 0}};
}

}  // namespace topple
