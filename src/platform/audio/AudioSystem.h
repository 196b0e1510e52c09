// Sound playback for the running application: one backend, and the record of every sound
// started (clip and game time) that the run report lists under "sounds".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/core/EngineSystem.h"

namespace platform {

struct PlayedSound {
    std::string clip;
    double time = 0;  // game seconds
    float volume = 1.0f;
    std::optional<Vector3> position;
};

class AudioSystem : public EngineSystem {
  public:
    // Without a backend the system is silent.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    const char* name() const override { return "audio"; }

    // Starts a clip now, over what plays already, and records it. An empty clip plays nothing
    // and is not recorded. Returns the backend's voice id (0: nothing plays).
    int play(const AudioClip& clip, float volume, std::optional<Vector3> position = std::nullopt);
    void stop(int voice);

    // Every sound started, in order.
    const std::vector<PlayedSound>& played() const { return played_; }
    AudioBackend& backend() { return *backend_; }

    void endFrame() override;
    // "sounds": [{"clip": name, "t": game seconds}, ...]
    void report(nlohmann::json& report) const override;

    // The running application's audio system, or null.
    static AudioSystem* current();

  private:
    std::unique_ptr<AudioBackend> backend_;
    std::vector<PlayedSound> played_;
};

}  // namespace platform
