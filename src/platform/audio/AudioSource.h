// A sound emitter on an object: its clip and volume, replaying play() and overlapping one-shots.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class AudioSource : public Cloneable<AudioSource> {
  public:
    AudioClip clip;
    float volume = 1.0f;  // 0..1
    bool mute = false;
    // 0: heard flat wherever the object is; 1: heard from its place in the world.
    float spatialBlend = 0.0f;
    bool playOnAwake = false;

    // Plays `clip`, stopping what an earlier play() of this source still plays; one-shots go on.
    void play();
    void stop();
    // Plays a clip once at volumeScale times the source's volume, overlapping everything else.
    void playOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
    // Plays a clip once at a world position, with no source needed.
    static void playClipAtPoint(const AudioClip& clip, const Vector3& position, float volume = 1.0f);

    void awake() override;
    void onDestroy() override;

  private:
    // The voice of the last play(). A copied source has played nothing yet, so copies start at 0.
    struct Voice {
        int id = 0;
        Voice() = default;
        Voice(const Voice&) {}
        Voice& operator=(const Voice&) { return *this; }
    };
    Voice voice_;
};

}  // namespace platform
