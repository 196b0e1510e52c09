// SoundManager plays the level's one-shot clips only while the sound setting is on, reading the
// setting at every request, so the settings panel's switch counts from the next sound.
#include "shooting/SoundManager.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "progress/Constantes.h"
#include "support/LevelRun.h"

using topple::Constantes;
using topple::SoundManager;

TEST(SoundManagerTest, EachSoundPlaysItsClipOnlyWhileTheSettingIsOn) {
    topple::test::LevelRun run(0);
    ASSERT_NE(SoundManager::instance.get(), nullptr);
    const auto& played = run.app().system<platform::AudioSystem>()->played();
    struct Case {
        const char* name;
        void (SoundManager::*play)();
        const char* clipPrefix;  // the random ones pick among clips named prefix1, prefix2, ...
    };
    const Case cases[] = {{"ball fire", &SoundManager::PlayBallFire, "fire"},
                          {"building hit", &SoundManager::hitbul, "buildinghit"},
                          {"hit", &SoundManager::playHitSound, "hit"},
                          {"ball hit", &SoundManager::playBallHit, "ballhit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run.store().setString(Constantes::SOUND_ON, "false");
        const std::size_t before = played.size();
        (SoundManager::instance.get()->*c.play)();
        EXPECT_EQ(played.size(), before) << "played with the sound off";

        run.store().setString(Constantes::SOUND_ON, "true");
        // The random ones may pick a place with no clip (four places, three ball-hit clips): a
        // few tries hear one.
        for (int k = 0; k < 20 && played.size() == before; ++k) (SoundManager::instance.get()->*c.play)();
        ASSERT_GT(played.size(), before);
        EXPECT_TRUE(played.back().clip.starts_with(c.clipPrefix)) << played.back().clip;
    }
}
