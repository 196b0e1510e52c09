// Sources hand their sounds to the running audio system; without one they stay quiet.
#include "platform/audio/AudioSource.h"

#include <optional>

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"

namespace platform {
namespace {
std::optional<Vector3> placeOf(const AudioSource& s) {
    // The blend acts as a switch here: 0.2 and 1 both pass the full position.
    if (s.spatialBlend > 0.0f) return s.transform().position();
    return std::nullopt;
}
}  // namespace

void AudioSource::play() {
    AudioSystem* audio = AudioSystem::current();
    if (!audio) return;
    // Before the first play() the id is 0, which AudioSystem::stop ignores.
    audio->stop(voice_.id);
    // A muted source still starts its clip, at volume 0, so the sound is recorded all the same.
    voice_.id = audio->play(clip, mute ? 0.0f : volume, placeOf(*this));
}

void AudioSource::stop() {
    if (AudioSystem* audio = AudioSystem::current()) audio->stop(voice_.id);
    voice_.id = 0;
}

void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale) {
    // The voice id is dropped, so neither stop() nor onDestroy() cuts a one-shot off. Volume 0.5
    // with scale 0.5 plays at 0.25.
    if (AudioSystem* audio = AudioSystem::current()) audio->play(oneShot, mute ? 0.0f : volume * volumeScale, placeOf(*this));
}

void AudioSource::playClipAtPoint(const AudioClip& clip, const Vector3& position, float volume) {
    if (AudioSystem* audio = AudioSystem::current()) audio->play(clip, volume, position);
}

void AudioSource::awake() {
    if (playOnAwake) play();
}

void AudioSource::onDestroy() { stop(); }

}  // namespace platform
