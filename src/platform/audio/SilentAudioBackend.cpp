// Silence, with voice ids like a real mixer's so that sources behave the same.
#include "platform/audio/SilentAudioBackend.h"

namespace platform {

int SilentAudioBackend::play(const AudioClip& clip, float, std::optional<Vector3>) {
    return clip.empty() ? 0 : ++voices_;
}

}  // namespace platform
