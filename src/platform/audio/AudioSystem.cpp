// Playback through the backend, recorded the same way whichever backend plays.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Application.h"
#include "platform/core/Instance.h"
#include "platform/core/Time.h"

namespace platform {
namespace {
// The running application's, published the way components publish themselves.
const Instance<AudioSystem> running;
}  // namespace

// A null backend becomes the silent one, so backend_ is never null and the other methods call it
// unchecked.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<SilentAudioBackend>()) {
    running.publish(*this);
}

AudioSystem::~AudioSystem() {
    running.withdraw(*this);
}

AudioSystem* AudioSystem::current() {
    return running.get();
}

namespace {
float unit(float v) {
    return v >= 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN counts as silent
}
// Sounds started before an application exists are recorded at time 0.
double now() {
    return Application::exists() ? Time::timeAsDouble() : 0.0;
}
}  // namespace

int AudioSystem::play(const AudioClip& clip, float volume, std::optional<Vector3> position) {
    if (clip.empty() || muted_) return 0;
    // The effects' volume is applied once, at the start: 0.8 at an effects' volume of 0.5 plays
    // and is recorded as 0.4. A later change does not reach voices already playing.
    const float v = unit(volume) * effectsVolume_;
    // Recorded before the backend is asked, so the entry stays even if the backend returns 0.
    played_.push_back({clip.name(), now(), v, position});
    return backend_->play(clip, v, position);
}

void AudioSystem::setEffectsVolume(float volume) {
    effectsVolume_ = unit(volume);
}

// Reads the theme and volume as they are at the call, so a "stop" must be recorded before music_
// changes and a "start" after it.
void AudioSystem::recordMusic(const char* event) {
    musicEvents_.push_back({music_, event, now(), musicVolume_});
}

void AudioSystem::playMusic(const std::string& name, float volume, float fadeIn, float fadeOut) {
    if (name.empty()) return stopMusic(fadeOut);
    const float v = unit(volume);
    // The same theme is not restarted; an unchanged volume leaves no event either.
    if (name == music_) {
        if (v == musicVolume_) return;
        musicVolume_ = v;
        backend_->setMusicVolume(v);
        recordMusic("volume");
        return;
    }
    if (!music_.empty()) recordMusic("stop");
    music_ = name;
    musicVolume_ = v;
    backend_->playMusic(name, v, std::max(0.0f, fadeIn), std::max(0.0f, fadeOut));
    recordMusic("start");
}

void AudioSystem::stopMusic(float fadeSeconds) {
    if (music_.empty()) return;
    backend_->stopMusic(std::max(0.0f, fadeSeconds));
    recordMusic("stop");
    music_.clear();
    musicVolume_ = 0.0f;
}

void AudioSystem::stop(int voice) {
    // Id 0 means that nothing played, so it never reaches the backend.
    if (voice > 0) backend_->stop(voice);
}

void AudioSystem::endFrame() {
    backend_->update();
}

void AudioSystem::report(nlohmann::json& report) const {
    // Effects and themes in one list, in time order (at the same time, effects first).
    nlohmann::json sounds = nlohmann::json::array();
    std::size_t m = 0;
    // Merges two lists that are each in time order. With themes at 1.5 and 2.0 and an effect at
    // 2.0, the strict comparison writes the theme at 1.5, the effect, then the theme at 2.0.
    auto flushMusic = [&](double until) {
        for (; m < musicEvents_.size() && musicEvents_[m].time < until; ++m) {
            const MusicEvent& e = musicEvents_[m];
            sounds.push_back({{"music", e.music}, {"event", e.event}, {"t", e.time}, {"volume", e.volume}});
        }
    };
    for (const auto& s : played_) {
        flushMusic(s.time);
        sounds.push_back({{"clip", s.clip}, {"t", s.time}, {"volume", s.volume}});
    }
    // Writes the music events left after the last effect.
    flushMusic(std::numeric_limits<double>::infinity());
    report["sounds"] = std::move(sounds);
}

}  // namespace platform
