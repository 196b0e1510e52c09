// Sound playback for the running application: one backend, the effects' volume, the one music
// theme, and the record of every sound started and every theme started or stopped that the run
// report lists under "sounds".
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

// A theme started, stopped or turned up or down.
struct MusicEvent {
    std::string music;
    std::string event;  // "start", "stop", "volume"
    double time = 0;    // game seconds
    float volume = 0;
};

class AudioSystem : public EngineSystem {
  public:
    // Without a backend the system is silent.
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    const char* name() const override { return "audio"; }

    // Starts a clip now, over what plays already, at volume times the effects' volume, and
    // records it. An empty clip, or any clip while muted, plays nothing and is not recorded.
    // Returns the backend's voice id (0: nothing plays).
    int play(const AudioClip& clip, float volume, std::optional<Vector3> position = std::nullopt);
    void stop(int voice);

    // Every effect's volume is scaled by this (0..1; 1 at first).
    void setEffectsVolume(float volume);
    float effectsVolume() const { return effectsVolume_; }
    // While muted no effect plays (music is its player's to stop).
    void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }

    // Starts the theme, looping, at volume (0..1), fading out what played before; the theme
    // already playing only takes the new volume.
    void playMusic(const std::string& name, float volume, float fadeIn = 1.0f, float fadeOut = 0.6f);
    // Fades the theme out; nothing when none plays.
    void stopMusic(float fadeSeconds = 0.6f);
    // The theme playing now ("" for none) and its volume.
    const std::string& music() const { return music_; }
    float musicVolume() const { return musicVolume_; }
    const std::vector<MusicEvent>& musicEvents() const { return musicEvents_; }

    // Every sound started, in order.
    const std::vector<PlayedSound>& played() const { return played_; }
    AudioBackend& backend() { return *backend_; }

    void endFrame() override;
    // "sounds": [{"clip": name, "t": game seconds, "volume": v}, {"music": name, "event":
    // "start", "t": ..., "volume": v}, ...] in the order they happened.
    void report(nlohmann::json& report) const override;

    // The running application's audio system, or null.
    static AudioSystem* current();

  private:
    std::unique_ptr<AudioBackend> backend_;
    void recordMusic(const char* event);
    std::vector<PlayedSound> played_;
    std::vector<MusicEvent> musicEvents_;
    float effectsVolume_ = 1.0f;
    bool muted_ = false;
    std::string music_;
    float musicVolume_ = 0.0f;
};

}  // namespace platform
