// SDL2_mixer playback: a channel per overlapping one-shot, more channels when all are busy,
// panned and attenuated from the main camera for sounds in the world.
#include "platform/audio/MixerAudioBackend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/detail/ForeignAllocations.h"
#include "platform/render/Camera.h"

namespace platform {
namespace {
constexpr int initialChannels = 16;
constexpr int maxChannels = 256;

// Leaves both the subsystem and the device open, or neither, so that open() can try again with
// another driver.
bool openDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open() {
    const detail::ForeignAllocations sdl;  // SDL's desktop-bus connection lives on
    std::string fault;
    if (!openDevice()) {
        // Kept before the second attempt, which may replace SDL's error text. A non-empty fault
        // also marks the fallback for the log line below.
        fault = SDL_GetError();
        // No sound card: SDL's dummy driver plays to nowhere, so the game runs the same, silent.
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        const bool dummy = openDevice();
        // The hint is meant for this one attempt only.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!dummy) {
            Log::info("audio: no sound device (" + fault + "), running silent");
            // AudioSystem turns a null backend into the silent one.
            return nullptr;
        }
    }
    std::unique_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->driver_ = driver ? driver : "?";
    Mix_AllocateChannels(initialChannels);
    // One entry per mixer channel, holding the voice last started there, or 0. It must grow
    // together with the mixer's channels, since its size is taken as their number.
    backend->voiceOnChannel_.assign(initialChannels, 0);
    if (!fault.empty()) Log::info("audio: no sound device (" + fault + "), running silent");
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    const detail::ForeignAllocations sdl;
    // Playback is halted before the data it reads is freed, and the device is closed last.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Loads each name once and keeps the result until the backend goes, since channels play straight
// from it. A failure is kept as null, so a bad file is neither read nor reported again.
void* MixerAudioBackend::chunk(const AudioClip& clip) {
    auto it = chunks_.find(clip.name());
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    // A missing file has been reported by the asset lookup already.
    if (auto file = clip.file()) {
        c = Mix_LoadWAV(file->string().c_str());
        if (!c) Log::error("audio: cannot read " + file->string() + ": " + Mix_GetError());
    }
    chunks_.emplace(clip.name(), c);
    return c;
}

int MixerAudioBackend::play(const AudioClip& clip, float volume, std::optional<Vector3> position) {
    auto* c = static_cast<Mix_Chunk*>(chunk(clip));
    if (!c) return 0;
    // Channel -1 asks for any free one, and 0 loops plays the clip once.
    int channel = Mix_PlayChannel(-1, c, 0);
    // Channels double from 16 through 32, 64 and 128 to 256. Beyond that a new sound is dropped
    // with voice 0, and those playing go on.
    if (channel < 0 && static_cast<int>(voiceOnChannel_.size()) < maxChannels) {
        // Every channel busy: overlap rather than cut a sound off.
        const int more = std::min(maxChannels, static_cast<int>(voiceOnChannel_.size()) * 2);
        Mix_AllocateChannels(more);
        voiceOnChannel_.resize(static_cast<size_t>(more), 0);
        channel = Mix_PlayChannel(-1, c, 0);
    }
    if (channel < 0) return 0;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // Full level on both sides and distance 0 leave a flat sound unchanged, as they do one in the
    // world when there is no main camera.
    Uint8 left = 255, right = 255, distance = 0;
    if (position) {
        if (const Camera* camera = Camera::main()) {
            // Pan by where the sound sits across the view; fade with distance from the camera.
            const Vector3 local =
                glm::inverse(camera->transform().rotation()) * (*position - camera->transform().position());
            // Sideways offset over depth; the depth counts as at least 1, so a sound level with
            // the camera does not divide by zero. At x = 10 and z = -10 pan is 1, giving left 102
            // and right 255: the far side keeps 40 percent.
            const float pan = std::clamp(local.x / std::max(1.0f, std::abs(local.z)), -1.0f, 1.0f);
            left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f - pan * 0.6f)));
            right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1.0f + pan * 0.6f)));
            const float d = glm::length(local);
            // No fading up to 10 units away, then 2 steps per unit: 60 at a distance of 40. It
            // stops at 200, short of SDL_mixer's 255, so distance alone does not silence a sound.
            distance = static_cast<Uint8>(std::clamp((d - 10.0f) * 2.0f, 0.0f, 200.0f));
        }
    }
    Mix_SetPanning(channel, left, right);
    Mix_SetDistance(channel, distance);
    // Channels are reused, so the caller gets a running number instead: once another sound takes
    // the channel, the old id matches nothing and cannot stop the newcomer.
    const int voice = nextVoice_++;
    voiceOnChannel_[static_cast<size_t>(channel)] = voice;
    return voice;
}

void MixerAudioBackend::stop(int voice) {
    for (size_t ch = 0; ch < voiceOnChannel_.size(); ++ch)
        if (voiceOnChannel_[ch] == voice) {
            // A sound that ended by itself leaves its id behind, so the channel may already be
            // idle.
            if (Mix_Playing(static_cast<int>(ch))) Mix_HaltChannel(static_cast<int>(ch));
            voiceOnChannel_[ch] = 0;
        }
}

namespace {
// Fades are held to between 0 and 30 seconds; 0.6 becomes 600.
int milliseconds(float seconds) {
    return static_cast<int>(std::lround(std::clamp(seconds, 0.0f, 30.0f) * 1000.0f));
}
int mixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

void MixerAudioBackend::playMusic(const std::string& name, float volume, float fadeIn, float fadeOut) {
    // There is one waiting place, so a theme requested during a fade-out replaces the one that was
    // waiting.
    waiting_ = WaitingMusic{name, volume, fadeIn};
    // A theme still fading in fades out from where it got to; one fading out already goes on.
    if (Mix_PlayingMusic() && Mix_FadingMusic() != MIX_FADING_OUT)
        Mix_FadeOutMusic(std::max(1, milliseconds(fadeOut)));
    // With nothing playing the theme starts at once; otherwise update() starts it when the
    // fade-out has ended.
    if (!Mix_PlayingMusic()) startWaitingMusic();
}

void MixerAudioBackend::stopMusic(float fadeSeconds) {
    // Dropped first, or update() would start the waiting theme once the fade ends.
    waiting_.reset();
    if (Mix_PlayingMusic() && Mix_FadingMusic() != MIX_FADING_OUT)
        Mix_FadeOutMusic(std::max(1, milliseconds(fadeSeconds)));
}

void MixerAudioBackend::setMusicVolume(float volume) {
    // startWaitingMusic() sets the volume from the request, so a waiting theme must take the new
    // value too.
    if (waiting_) waiting_->volume = volume;
    Mix_VolumeMusic(mixerVolume(volume));
}

void MixerAudioBackend::update() {
    if (waiting_ && !Mix_PlayingMusic()) startWaitingMusic();
}

// Needs a waiting theme and a silent music channel: Mix_FreeMusic would block until a running
// fade-out is over.
void MixerAudioBackend::startWaitingMusic() {
    const WaitingMusic next = *waiting_;
    // Cleared before anything can fail, so a missing or unreadable theme is tried once and not on
    // each frame.
    waiting_.reset();
    const detail::ForeignAllocations mixer;  // the decoder's own
    if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    // If loading fails below, this stays null and the freed theme is not freed again.
    music_ = nullptr;
    // A missing theme has been reported by the asset lookup already.
    const auto file = Resources::resolve("music/" + next.name, ".ogg");
    if (!file) return;
    Mix_Music* m = Mix_LoadMUS(file->string().c_str());
    if (!m) {
        Log::error("audio: cannot read " + file->string() + ": " + Mix_GetError());
        return;
    }
    music_ = m;
    musicName_ = next.name;
    // Set before the fade-in, which rises to this volume. The -1 below loops the theme without
    // end.
    Mix_VolumeMusic(mixerVolume(next.volume));
    if (Mix_FadeInMusic(m, -1, milliseconds(next.fadeIn)) != 0)
        Log::error("audio: cannot play " + file->string() + ": " + Mix_GetError());
}

std::string MixerAudioBackend::musicPlaying() const {
    // A theme stays loaded after it stops, so the mixer is asked too. During a fade-out this still
    // names the old theme.
    return music_ && Mix_PlayingMusic() ? musicName_ : std::string();
}

int MixerAudioBackend::playing() const {
    // Counts the busy effect channels; music is not among them.
    return Mix_Playing(-1);
}

}  // namespace platform
