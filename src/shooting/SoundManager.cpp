// Reads the sound setting at every request, so the settings panel's switch takes effect at once.
#include "shooting/SoundManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "progress/Constantes.h"

namespace topple {

platform::Instance<SoundManager> SoundManager::instance;

SoundManager::~SoundManager() {
    instance.withdraw(*this);
}

void SoundManager::start() {
    instance.publish(*this);
    AS = gameObject().getComponent<platform::AudioSource>();
}

void SoundManager::play(const platform::AudioClip& clip) {
    if (AS && !clip.empty()) AS->playOneShot(clip);
}

void SoundManager::playFrom(const std::vector<platform::AudioClip>& clips, int range) {
    if (!Constantes::getSoundOn()) return;  // no clip chosen, no random number drawn
    const int index = platform::Random::range(0, range);
    // The index range is fixed; a shorter list simply has nothing to play at the missing places.
    if (index < static_cast<int>(clips.size())) play(clips[static_cast<size_t>(index)]);
}

void SoundManager::PlayBallFire() {
    if (Constantes::getSoundOn()) play(ballfire);
}

void SoundManager::playHitSound() {
    playFrom(hitAudio, 4);
}

void SoundManager::hitbul() {
    if (Constantes::getSoundOn()) play(hitbuild);
}

void SoundManager::playBallHit() {
    playFrom(ballhitAudio, 3);
}

}  // namespace topple
