// The music as the silent backend records it: which theme plays on which screen, at the music
// volume, ducked under a video, faded over between scenes, silent while the sound is off; and the
// effects at the effects' volume.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneManager.h"
#include "platform/services/AdService.h"
#include "progress/Constantes.h"
#include "progress/GameSettings.h"
#include "shooting/SoundManager.h"
#include "support/MenuRun.h"

using namespace topple;
using platform::AudioSystem;
using topple::test::MenuRun;

namespace {
AudioSystem& audio(MenuRun& run) {
    return *run.app().system<AudioSystem>();
}
// Settings written to the store reach the music only as frames run, so the tests call this after a
// change and before looking at the result.
void frames(MenuRun& run, int n) {
    for (int k = 0; k < n; ++k) run.app().runFrame();
}
// "start menu 0.6, stop menu 0.6, ..." from the report's sounds.
std::vector<std::string> musicEvents(MenuRun& run) {
    std::vector<std::string> out;
    // The local copy keeps the sounds alive for the whole loop. Being const, its operator[] cannot
    // add a missing key, so the report must have a "sounds" entry.
    const nlohmann::json report = run.app().report();
    // Effects share this list but carry "clip" instead of "music", so they are skipped. Adding 0.5
    // before the cast rounds to the nearest percent: a volume of 0.29 times 100 can come out just
    // under 29 and would otherwise be cut to 28.
    for (const auto& s : report["sounds"])
        if (s.contains("music"))
            out.push_back(s["event"].get<std::string>() + " " + s["music"].get<std::string>() + " " +
                          std::to_string(static_cast<int>(s["volume"].get<double>() * 100 + 0.5)));
    return out;
}
}  // namespace

TEST(SoundtrackTest, EachScreenPlaysItsThemeAtTheMusicVolumeUnlessTheSoundIsOff) {
    const struct {
        const char* scene;
        std::map<std::string, int> prefs;
        bool soundOff;
        const char* theme;  // "" for silence
        float volume;
    } cases[] = {
        {"HomeSene", {}, false, "menu", 0.6f},
        {"LevelsScene", {{"SETTING_MUSIC_VOLUME", 35}}, false, "menu", 0.35f},
        {"MainScene", {{"PlayLevel", 0}}, false, "stage", 0.6f},
        {"HomeSene", {}, true, "", 0},
        {"MainScene", {{"PlayLevel", 0}}, true, "", 0},
        {"HomeSene", {{"SETTING_MUSIC_VOLUME", 0}}, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.soundOff ? ", sound off" : "") + " -> " + c.theme);
        // The constructor has already run the first frame when it returns, so a setting written
        // next is in place for the second.
        MenuRun run(c.scene, c.prefs);
        // Before the second frame, when the music would begin.
        if (c.soundOff) run.store().setString(Constantes::SOUND_ON, "false");
        frames(run, 5);
        EXPECT_EQ(audio(run).music(), c.theme);
        EXPECT_FLOAT_EQ(audio(run).musicVolume(), c.volume);
        // Tells the two kinds of silence apart: with the music volume at 0 no theme plays, yet the
        // system is not muted.
        EXPECT_EQ(audio(run).muted(), c.soundOff);
    }
}

TEST(SoundtrackTest, ScenesFadeFromThemeToThemeAndTheSwitchAndTheVolumeFollowAtOnce) {
    MenuRun run("HomeSene");
    frames(run, 3);
    run.tap("Canvas/StagesButton");  // the list keeps the menu's theme going
    frames(run, 3);
    EXPECT_EQ(run.app().loadedScenes().back(), "LevelsScene");
    run.store().setInt(Constantes::CURRENT_LEVEL, 0);
    platform::SceneManager::loadScene("MainScene");
    frames(run, 3);
    GameSettings::change(GameSettings::MUSIC_VOLUME, 30);
    frames(run, 2);
    // Off and on each get frames of their own, so that the stop is recorded before the music
    // starts again.
    run.store().setString(Constantes::SOUND_ON, "false");
    frames(run, 2);
    run.store().setString(Constantes::SOUND_ON, "true");
    frames(run, 2);
    // The list scene adds no event, since the menu's theme runs on through it. The last start is
    // at 30, not 60: the changed volume outlasts the switch.
    EXPECT_EQ(musicEvents(run),
              (std::vector<std::string>{"start menu 60", "stop menu 60", "start stage 60", "volume stage 30",
                                        "stop stage 30", "start stage 30"}));
}

TEST(SoundtrackTest, TheMusicIsDuckedWhileAVideoPlaysAndComesBackAfter) {
    MenuRun run("MainScene", {{"PlayLevel", 0}});
    run.runUntilGameTime(2.5);  // the banner loads
    auto* ads = run.app().system<platform::AdService>();
    ASSERT_TRUE(ads);
    ads->clickBanner();
    frames(run, 3);
    ASSERT_TRUE(ads->videoShowing());
    // A quarter of the music volume: 0.6 becomes 0.15.
    EXPECT_FLOAT_EQ(audio(run).musicVolume(), 0.6f * 0.25f);
    ads->closeVideo();
    frames(run, 3);
    EXPECT_FLOAT_EQ(audio(run).musicVolume(), 0.6f);
}

TEST(SoundtrackTest, EffectsPlayAtTheEffectsVolumeAndNotAtAllWhileTheSoundIsOff) {
    MenuRun run("MainScene", {{"PlayLevel", 0}, {"SETTING_EFFECTS_VOLUME", 50}});
    frames(run, 2);
    ASSERT_TRUE(SoundManager::instance);
    const auto played = [&] { return audio(run).played().size(); };
    SoundManager::instance->PlayBallFire();
    // Exactly one also shows that the scene itself has played no clip so far; back() below needs a
    // non-empty list.
    ASSERT_EQ(played(), 1u);
    EXPECT_FLOAT_EQ(audio(run).played().back().volume, 0.5f);
    // No frame runs between this change and the next shot, so the volume has to be taken up at the
    // request itself.
    GameSettings::change(GameSettings::EFFECTS_VOLUME, 20);
    SoundManager::instance->PlayBallFire();
    EXPECT_FLOAT_EQ(audio(run).played().back().volume, 0.2f);
    // Off silences every sound, whoever asks for it.
    run.store().setString(Constantes::SOUND_ON, "false");
    frames(run, 1);
    // Goes past SoundManager, which checks the setting itself, so the count staying at 2 shows
    // that the audio system refuses the clip.
    platform::AudioSource::playClipAtPoint(platform::AudioClip("fire"), {0, 0, 0});
    EXPECT_EQ(played(), 2u);
    const nlohmann::json sounds = run.app().report()["sounds"];
    // The report lists music events too, so only entries with a clip count: the shots at 50 and at
    // 20.
    int clips = 0;
    for (const auto& s : sounds) clips += s.contains("clip") ? 1 : 0;
    EXPECT_EQ(clips, 2);
}
