// The backend of window runs: one-shot clips mixed over each other by SDL2_mixer, and one
// music theme streamed on its music channel.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace platform {

class MixerAudioBackend : public AudioBackend {
  public:
    // Opens the sound device; without one, SDL's silent "dummy" device, saying so in one line.
    // Null (after one line) when neither opens: the caller then uses the silent backend.
    static std::unique_ptr<MixerAudioBackend> open();
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    const char* name() const override { return "mixer"; }
    // Loads the clip's file on first use; a missing or unreadable file is one error line per
    // clip and plays nothing.
    int play(const AudioClip& clip, float volume, std::optional<Vector3> position) override;
    void stop(int voice) override;
    // The theme's file is opened when it is first played, never at start, and streamed.
    void playMusic(const std::string& name, float volume, float fadeIn, float fadeOut) override;
    void stopMusic(float fadeSeconds) override;
    void setMusicVolume(float volume) override;
    // Starts the theme that waits for the one before to fade out.
    void update() override;

    // The device's driver ("pulseaudio", "alsa", "dummy").
    const std::string& driver() const { return driver_; }
    // Voices playing now.
    int playing() const;
    // The theme whose stream plays now (fading in or out too), or "".
    std::string musicPlaying() const;

  private:
    MixerAudioBackend() = default;
    void* chunk(const AudioClip& clip);
    void startWaitingMusic();
    struct WaitingMusic {
        std::string name;
        float volume = 0, fadeIn = 0;
    };
    std::string driver_;
    std::unordered_map<std::string, void*> chunks_;  // Mix_Chunk*, null for clips that failed
    std::vector<int> voiceOnChannel_;
    int nextVoice_ = 1;
    void* music_ = nullptr;  // Mix_Music* of the theme playing or fading out
    std::string musicName_;
    std::optional<WaitingMusic> waiting_;
};

}  // namespace platform
