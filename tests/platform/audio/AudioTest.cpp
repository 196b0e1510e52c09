// Sound playback headless: every sound started is recorded with its game time, one-shots
// overlap, play() replaces the source's own sound, and the run report lists them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SilentAudioBackend.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "support/RunProgram.h"

using namespace platform;

namespace {
// Counts voices started and stopped, as a mixer would see them.
class CountingBackend : public AudioBackend {
  public:
    const char* name() const override { return "counting"; }
    // The returned id is the number of plays so far, counted from 1, so voice n has its volume and
    // position at index n - 1 of the two lists.
    int play(const AudioClip&, float volume, std::optional<Vector3> position) override {
        volumes.push_back(volume);
        positions.push_back(position);
        return ++started;
    }
    // Ids are kept in call order and not checked against the voices started, so a test can compare
    // the whole list and catch an extra or repeated stop.
    void stop(int voice) override { stopped.push_back(voice); }
    int started = 0;
    std::vector<int> stopped;
    std::vector<float> volumes;
    std::vector<std::optional<Vector3>> positions;
};
}  // namespace

TEST(Audio, SilentBackendRecordsOverlappingOneShotsWithGameTimes) {
    Application app;
    auto& audio = app.addSystem(std::make_unique<AudioSystem>());
    EXPECT_STREQ(audio.backend().name(), "silent");
    auto& source = SceneManager::createObject("Sound").addComponent<AudioSource>();
    const AudioClip fire{"ballfire"}, hit{"hit2"};
    // Set before the first frame, so every recorded time below runs on the scaled clock.
    Time::setTimeScale(1.15f);
    app.runFrames(3);
    source.playOneShot(fire);
    source.playOneShot(fire);  // the same clip twice at once: two sounds
    app.runFrames(6);
    source.playOneShot(hit, 0.5f);
    AudioSource::playClipAtPoint(hit, {1, 2, 3});
    source.playOneShot(AudioClip{});  // an empty entry plays nothing

    // Game time is frames times the 1/60 s step times the scale: the two shots after 3 frames fall
    // at 0.0575 s, the two sounds after 9 frames at 0.1725 s.
    const double t1 = 3 * (1.0 / 60) * 1.15, t2 = 9 * (1.0 / 60) * 1.15;
    ASSERT_EQ(audio.played().size(), 4u);
    EXPECT_EQ(audio.played()[0].clip, "ballfire");
    EXPECT_EQ(audio.played()[1].clip, "ballfire");
    EXPECT_NEAR(audio.played()[1].time, t1, 1e-6);
    EXPECT_NEAR(audio.played()[2].time, t2, 1e-6);
    EXPECT_FLOAT_EQ(audio.played()[2].volume, 0.5f);
    EXPECT_EQ(audio.played()[3].position, Vector3(1, 2, 3));
    // The cast is unchecked and holds only while a default-built AudioSystem uses the silent
    // backend, which the name check at the top expects.
    EXPECT_EQ(static_cast<SilentAudioBackend&>(audio.backend()).voicesStarted(), 4);

    // The report lists the sounds in the same order as played(), so the indexes match the ones
    // used above.
    const nlohmann::json sounds = app.report()["sounds"];
    ASSERT_EQ(sounds.size(), 4u);
    EXPECT_EQ(sounds[0]["clip"], "ballfire");
    EXPECT_NEAR(sounds[0]["t"].get<double>(), t1, 1e-6);
    EXPECT_EQ(sounds[3]["clip"], "hit2");
    EXPECT_NEAR(sounds[3]["t"].get<double>(), t2, 1e-6);
}

TEST(Audio, PlayReplacesTheSourcesOwnSoundButNotItsOneShots) {
    Application app;
    auto backend = std::make_unique<CountingBackend>();
    // Taken before the move below empties the pointer. The object itself lives on inside the audio
    // system, so the reference is good as long as the system keeps it.
    CountingBackend& mixer = *backend;
    app.addSystem(std::make_unique<AudioSystem>(std::move(backend)));
    GameObject& o = SceneManager::createObject("Cannon");
    o.transform().setPosition({4, 5, 6});
    auto& source = o.addComponent<AudioSource>();
    source.clip = AudioClip{"music"};
    source.volume = 0.8f;
    source.play();                                    // voice 1
    source.playOneShot(AudioClip{"ballfire"}, 0.5f);  // voice 2
    source.play();                                    // voice 3 replaces voice 1 only
    EXPECT_EQ(mixer.stopped, std::vector<int>{1});
    // Index 1 is voice 2: the one-shot's 0.5 is multiplied by the source's own volume of 0.8,
    // giving 0.4.
    EXPECT_FLOAT_EQ(mixer.volumes[1], 0.4f);
    EXPECT_FALSE(mixer.positions[0].has_value());  // a flat source
    // With a blend of 1 the source hands its object's position to the backend. At the default
    // blend it passed no position at all.
    source.spatialBlend = 1;
    source.playOneShot(AudioClip{"hit"});
    EXPECT_EQ(mixer.positions[3], Vector3(4, 5, 6));
    SceneManager::destroy(o);
    // Destruction waits for the end of the frame, so the stop shows up only after one has run.
    app.runFrame();
    // Only voice 3, the sound play() last started, is stopped. One-shot voices 2 and 4 are left to
    // ring out.
    EXPECT_EQ(mixer.stopped, (std::vector<int>{1, 3}));  // a destroyed source falls silent
}

TEST(Audio, ClipsLoadByPlainNameWithTheirDurationAndNoPathsOut) {
    Application app;
    topple::test::TempDir dir;
    const auto root = dir.path();
    std::filesystem::create_directories(root / "sounds");
    {
        // 0.5 s of 16-bit mono at 8000 Hz: 8000 bytes of data at 16000 bytes per second.
        std::ofstream f(root / "sounds" / "beep.wav", std::ios::binary);
        // WAV numbers are little-endian, so the low byte goes out first whatever the byte order of
        // the host.
        auto u32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i)));
        };
        auto u16 = [&](std::uint16_t v) {
            f.put(static_cast<char>(v));
            f.put(static_cast<char>(v >> 8));
        };
        f.write("RIFF", 4);
        // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk
        // and 8 for the data header make 36, plus the 8000 data bytes.
        u32(36 + 8000);
        f.write("WAVE", 4);
        f.write("fmt ", 4);
        u32(16);
        // Format 1 is plain PCM, followed by one channel, the sample rate, the bytes per second, 2
        // bytes per sample frame and 16 bits per sample.
        u16(1);
        u16(1);
        u32(8000);
        u32(16000);
        u16(2);
        u16(16);
        f.write("data", 4);
        u32(8000);
        // The file closes at the end of this block, which flushes it before the clip is loaded.
        for (int i = 0; i < 8000; ++i) f.put(0);
    }
    // The resource root is shared by the whole process, so the old one is put back at the end. The
    // checks between are EXPECTs, which carry on after a failure and still reach that line.
    const auto previous = Resources::root();
    Resources::setRoot(root);
    const AudioClip beep = AudioClip::load("beep");
    EXPECT_EQ(beep.name(), "beep");
    EXPECT_FLOAT_EQ(beep.duration(), 0.5f);
    EXPECT_TRUE(beep.file().has_value());
    const AudioClip absent = AudioClip::load("silence");  // headless, a clip is its name
    EXPECT_EQ(absent.name(), "silence");
    EXPECT_FLOAT_EQ(absent.duration(), 0.0f);
    // Cleared so that the count after the loop covers the four refused names alone, one line for
    // each.
    Log::clear();
    for (const char* bad : {"../secret", "a/b", "", ".."}) {
        EXPECT_TRUE(AudioClip::load(bad).empty()) << bad;
    }
    EXPECT_EQ(Log::lines().size(), 4u);
    Resources::setRoot(previous);
}
