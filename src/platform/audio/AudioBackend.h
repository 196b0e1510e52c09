// Where sounds go: a device mixer in window runs, silence in headless runs and tests.
#pragma once

#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"

namespace platform {

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Starts the clip now, mixed over whatever plays already. volume is 0..1; a position makes
    // it a sound in the world (heard from the main camera), none a flat one. Returns a voice id
    // for stop(), or 0 when nothing plays.
    virtual int play(const AudioClip& clip, float volume, std::optional<Vector3> position) = 0;
    // Stops a voice early; unknown or finished voices are ignored.
    virtual void stop(int /*voice*/) {}
    // Streams the theme `name` (music/<name>.ogg) on the one music channel, looping: what plays
    // fades out over fadeOut seconds first, then the theme fades in over fadeIn.
    virtual void playMusic(const std::string& /*name*/, float /*volume*/, float /*fadeIn*/,
                           float /*fadeOut*/) {}
    // Fades the theme out; nothing plays after it.
    virtual void stopMusic(float /*fadeSeconds*/) {}
    virtual void setMusicVolume(float /*volume*/) {}
    // Once per frame, after drawing.
    virtual void update() {}
};

}  // namespace platform
