// The level's one-shot sound effects, each played only while the sound setting is on.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"

namespace platform {
class AudioSource;
}

namespace topple {

class SoundManager : public platform::Cloneable<SoundManager> {
  public:
    static platform::Instance<SoundManager> instance;

    std::vector<platform::AudioClip> hitAudio = std::vector<platform::AudioClip>(4);
    std::vector<platform::AudioClip> ballhitAudio = std::vector<platform::AudioClip>(3);
    platform::AudioClip ballfire;
    platform::AudioClip hitbuild;
    platform::AudioSource* AS = nullptr;

    // The published instance never outlives its component: a later scene sees null, not a dangling pointer.
    ~SoundManager() override;
    void start() override;

    void PlayBallFire();
    void playHitSound();
    void hitbul();
    void playBallHit();

  private:
    void play(const platform::AudioClip& clip);
    void playFrom(const std::vector<platform::AudioClip>& clips, int range);
};

}  // namespace topple
