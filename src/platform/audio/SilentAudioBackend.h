// The backend of headless runs: it plays nothing and counts what it was asked to play.
#pragma once

#include "platform/audio/AudioBackend.h"

namespace platform {

class SilentAudioBackend : public AudioBackend {
  public:
    const char* name() const override { return "silent"; }
    int play(const AudioClip& clip, float volume, std::optional<Vector3> position) override;
    int voicesStarted() const { return voices_; }

  private:
    int voices_ = 0;
};

}  // namespace platform
