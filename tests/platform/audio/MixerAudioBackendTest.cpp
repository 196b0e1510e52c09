// SDL2_mixer playback of the generated clips (SDL's dummy device where there is no sound card).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerAudioBackend.h"
#include "platform/core/Log.h"

using namespace platform;

TEST(MixerAudioBackend, PlaysOneShotClipsOverEachOtherFromTheSoundsFolder) {
    Log::clear();
    auto backend = MixerAudioBackend::open();
    if (!backend) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    // Whatever the device, opening says at most one line.
    EXPECT_LE(Log::lines().size(), 1u);
    const AudioClip fire = AudioClip::load("fire");
    EXPECT_GT(fire.duration(), 0.3f);
    EXPECT_LT(fire.duration(), 1.0f);
    const int a = backend->play(fire, 1.0f, std::nullopt);
    const int b = backend->play(fire, 0.5f, Vector3(3, 0, 10));
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(backend->playing(), 2);  // the second shot overlaps the first
    backend->stop(a);
    EXPECT_EQ(backend->playing(), 1);
    // More overlapping voices than the first set of channels still all play.
    for (int i = 0; i < 40; ++i)
        EXPECT_GT(backend->play(AudioClip::load("hit" + std::to_string(1 + i % 4)), 1, {}), 0);
    EXPECT_EQ(backend->playing(), 41);
}

TEST(MixerAudioBackend, AMissingClipIsOneErrorLineAndPlaysNothing) {
    auto backend = MixerAudioBackend::open();
    if (!backend) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    Log::clear();
    EXPECT_EQ(backend->play(AudioClip("no-such-sound"), 1, {}), 0);
    EXPECT_EQ(backend->play(AudioClip("no-such-sound"), 1, {}), 0);
    EXPECT_EQ(Log::lines().size(), 1u);
    EXPECT_TRUE(Log::contains("no-such-sound", LogLevel::Error));
}

TEST(MixerAudioBackend, EveryGameSoundIsThereAndShort) {
    for (const char* name :
         {"fire", "hit1", "hit2", "hit3", "hit4", "ballhit1", "ballhit2", "ballhit3", "buildinghit"}) {
        const AudioClip clip = AudioClip::load(name);
        ASSERT_TRUE(clip.file().has_value()) << name;
        EXPECT_GT(clip.duration(), 0.1f) << name;
        EXPECT_LT(clip.duration(), 1.0f) << name;
    }
}

TEST(MixerAudioBackend, StreamsAThemeAndFadesItOutBeforeTheNextOneEvenMidwayThroughItsFadeIn) {
    auto backend = MixerAudioBackend::open();
    if (!backend) GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    Log::clear();
    // The device mixes on its own thread in real time: wait, a bounded while, for what a fade leads to.
    const auto waitFor = [&](const std::string& theme) {
        for (int k = 0; k < 400 && backend->musicPlaying() != theme; ++k) {
            backend->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return backend->musicPlaying();
    };
    backend->playMusic("menu", 0.6f, 0.05f, 0.05f);
    EXPECT_EQ(backend->musicPlaying(), "menu") << "nothing played before it: it starts at once";
    backend->playMusic("stage", 0.6f, 3.0f, 0.05f);
    EXPECT_EQ(waitFor("stage"), "stage");
    // Asked for another theme while this one still fades in (over 3 s), it goes after a short fade.
    backend->playMusic("menu", 0.6f, 0.05f, 0.05f);
    EXPECT_EQ(waitFor("menu"), "menu");
    backend->stopMusic(0.05f);
    EXPECT_EQ(waitFor(""), "");
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front().text;
}
