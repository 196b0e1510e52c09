// Playback through the backend, recorded the same way whichever backend plays.
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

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

int AudioSystem::play(const AudioClip& clip, float volume, std::optional<Vector3> position) {
    if (clip.empty()) return 0;
    // Comparisons with NaN are false, so it falls to the 0 branch; 1.5 becomes 1 and -0.2 becomes
    // 0.
    const float v = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN counts as silent
    const double t = Application::exists() ? Time::timeAsDouble() : 0.0;
    // Recorded before the backend is asked, so a clip it cannot play, answered with 0, is listed
    // too and the record does not depend on the backend.
    played_.push_back({clip.name(), t, v, position});
    return backend_->play(clip, v, position);
}

void AudioSystem::stop(int voice) {
    // 0 means nothing played, and the mixer backend also marks its idle channels with 0, so it
    // must not be passed on as a voice.
    if (voice > 0) backend_->stop(voice);
}

void AudioSystem::endFrame() {
    backend_->update();
}

void AudioSystem::report(nlohmann::json& report) const {
    nlohmann::json sounds = nlohmann::json::array();
    for (const auto& s : played_) sounds.push_back({{"clip", s.clip}, {"t", s.time}});
    report["sounds"] = std::move(sounds);
}

}  // namespace platform
