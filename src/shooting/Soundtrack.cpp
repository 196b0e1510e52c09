// Follows the scene, the settings and the video every frame; the audio system fades between
// themes and records each start and stop, so headless runs show what a window would play.
#include "shooting/Soundtrack.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/services/AdService.h"
#include "progress/Constantes.h"
#include "progress/GameSettings.h"

namespace topple {

std::string Soundtrack::themeFor(const std::string& scene) {
    if (scene == "MainScene") return stageTheme;
    if (scene.empty() || scene == "Boot") return "";
    return menuTheme;
}

void Soundtrack::update() {
    platform::AudioSystem* audio = platform::AudioSystem::current();
    if (!audio) return;
    const bool soundOn = Constantes::getSoundOn();
    // The sound switch silences everything, whoever asks for a sound.
    audio->setMuted(!soundOn);
    // The first frame is the window's to show: the music's stream opens on the next one.
    if (++frames_ < 2) return;
    const std::string theme = themeFor(platform::SceneManager::activeScene().name());
    const platform::AdService* ads = platform::AdService::current();
    const float duck = ads && ads->videoShowing() ? duckedShare : 1.0f;
    const float volume = static_cast<float>(GameSettings::inForce().musicVolume) / 100.0f * duck;
    if (!soundOn || theme.empty() || volume <= 0.0f)
        audio->stopMusic();
    else
        audio->playMusic(theme, volume);
}

}  // namespace topple
