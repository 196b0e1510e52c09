// soundgen: synthesises the game's sound effects into assets/sounds/ (22050 Hz mono 16-bit) and
// its two music themes into assets/music/ (22050 Hz mono OGG Vorbis). The same seed writes the
// same bytes, so the committed files can be rebuilt and compared. Usage: soundgen [ASSET_ROOT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Music.h"
#include "Ogg.h"
#include "Wav.h"
#include "platform/core/Application.h"
#include "platform/core/Random.h"

namespace {
constexpr int rate = 22050;
constexpr float twoPi = 6.2831853f;
constexpr std::uint64_t seed = 20261223;
// Vorbis quality of the themes: about 40 kilobits a second, plenty for synthesised tones.
constexpr float musicQuality = 0.1f;

using Samples = std::vector<float>;

Samples silence(float seconds) {
    return Samples(static_cast<size_t>(seconds * rate), 0.0f);
}
float timeOf(size_t i) {
    return static_cast<float>(i) / rate;
}
float noise() {
    return platform::Random::range(-1.0f, 1.0f);
}

// One-pole low-pass over white noise: rumble when `cut` is small, hiss when near 1.
Samples filteredNoise(float seconds, float cut) {
    Samples s = silence(seconds);
    float y = 0;
    for (float& v : s) v = y += cut * (noise() - y);
    return s;
}

void envelope(Samples& s, float attack, float decay) {
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float a = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
        s[i] *= a * std::exp(-t / decay);
    }
}

// A sine whose pitch glides exponentially from f0 to f1 over the clip.
Samples sweep(float seconds, float f0, float f1) {
    Samples s = silence(seconds);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float k = timeOf(i) / seconds;
        phase += twoPi * f0 * std::pow(f1 / f0, k) / rate;
        s[i] = std::sin(phase);
    }
    return s;
}

void mixInto(Samples& out, const Samples& in, float gain, float at = 0) {
    const size_t start = static_cast<size_t>(at * rate);
    if (out.size() < start + in.size()) out.resize(start + in.size(), 0.0f);
    for (size_t i = 0; i < in.size(); ++i) out[start + i] += in[i] * gain;
}

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
    // A short fade keeps the end from clicking.
    const size_t fade = std::min<size_t>(s.size(), rate / 100);
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
}

// The cannon: a low boom gliding down, with a bright crack at the start.
Samples fire() {
    Samples s = silence(0.75f);
    Samples boom = sweep(0.75f, 110, 38);
    envelope(boom, 0.004f, 0.22f);
    mixInto(s, boom, 1.0f);
    Samples blast = filteredNoise(0.75f, 0.18f);
    envelope(blast, 0.002f, 0.12f);
    mixInto(s, blast, 1.4f);
    Samples crack = filteredNoise(0.08f, 0.9f);
    envelope(crack, 0.0005f, 0.015f);
    mixInto(s, crack, 0.6f);
    normalise(s, 0.9f);
    return s;
}

// Masonry breaking up: a thump and a spray of short grains, each variant its own spread.
Samples hit(int variant) {
    const float length = 0.45f + 0.05f * static_cast<float>(variant);
    Samples s = silence(length);
    Samples thump = sweep(0.3f, 150.0f - 15.0f * static_cast<float>(variant), 55);
    envelope(thump, 0.002f, 0.07f);
    mixInto(s, thump, 0.8f);
    const int grains = 10 + 4 * variant;
    for (int g = 0; g < grains; ++g) {
        Samples grain = filteredNoise(0.05f, platform::Random::range(0.3f, 0.8f));
        envelope(grain, 0.0005f, platform::Random::range(0.006f, 0.02f));
        const float at = platform::Random::range(0.0f, length - 0.06f) * platform::Random::range(0.3f, 1.0f);
        mixInto(s, grain, platform::Random::range(0.2f, 0.7f) * std::exp(-at * 4.0f), at);
    }
    s.resize(static_cast<size_t>(length * rate));
    normalise(s, 0.85f);
    return s;
}

// The ball against the ground or a wall: a short dull knock.
Samples ballHit(int variant) {
    Samples s = silence(0.3f);
    Samples knock = sweep(0.3f, 180.0f + 40.0f * static_cast<float>(variant), 70);
    envelope(knock, 0.001f, 0.05f + 0.01f * static_cast<float>(variant));
    mixInto(s, knock, 1.0f);
    Samples click = filteredNoise(0.03f, 0.5f);
    envelope(click, 0.0003f, 0.006f);
    mixInto(s, click, 0.5f);
    s.resize(static_cast<size_t>(0.3f * rate));
    normalise(s, 0.8f);
    return s;
}

// The ball striking a building: a heavy thud with a crack of splitting stone.
Samples buildingHit() {
    Samples s = silence(0.6f);
    Samples thud = sweep(0.6f, 95, 40);
    envelope(thud, 0.002f, 0.14f);
    mixInto(s, thud, 1.0f);
    Samples crack = filteredNoise(0.25f, 0.7f);
    envelope(crack, 0.0005f, 0.04f);
    mixInto(s, crack, 0.8f);
    Samples rubble = filteredNoise(0.6f, 0.25f);
    envelope(rubble, 0.03f, 0.18f);
    mixInto(s, rubble, 0.5f, 0.02f);
    s.resize(static_cast<size_t>(0.6f * rate));
    normalise(s, 0.9f);
    return s;
}
// A bright chime for each star as it arrives on the completion panel: no noise, so it draws
// nothing from the random stream and the other sounds stay as they were.
Samples star() {
    Samples s = silence(0.45f);
    constexpr float pi = 3.14159265f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / rate;
        s[i] = (std::sin(2 * pi * 1046.5f * t) + 0.5f * std::sin(2 * pi * 1568.0f * t) +
                0.25f * std::sin(2 * pi * 2093.0f * t)) *
               std::exp(-t * 8.0f) * std::min(1.0f, t / 0.004f);
    }
    normalise(s, 0.7f);
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : std::filesystem::path(TOPPLE_SOURCE_ASSET_DIR);
    std::error_code ec;
    std::filesystem::create_directories(root / "sounds", ec);
    std::filesystem::create_directories(root / "music", ec);
    const platform::Application run({.seed = seed});  // the random source the sounds draw from
    std::vector<std::pair<std::string, std::function<Samples()>>> sounds = {
        {"fire", fire},
        {"hit1", [] { return hit(0); }},
        {"hit2", [] { return hit(1); }},
        {"hit3", [] { return hit(2); }},
        {"hit4", [] { return hit(3); }},
        {"ballhit1", [] { return ballHit(0); }},
        {"ballhit2", [] { return ballHit(1); }},
        {"ballhit3", [] { return ballHit(2); }},
        {"buildinghit", buildingHit},
        {"star", star},
    };
    for (const auto& [name, make] : sounds) {
        const auto file = root / "sounds" / (name + ".wav");
        if (!soundgen::writeWav(file, make(), rate)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("soundgen: wrote %s\n", file.string().c_str());
    }
    // After the effects, so that they draw the same random numbers as before the music came.
    const std::pair<const char*, Samples (*)(int)> themes[] = {{"menu", soundgen::menuTheme},
                                                               {"stage", soundgen::stageTheme}};
    for (const auto& [name, make] : themes) {
        const auto file = root / "music" / (std::string(name) + ".ogg");
        if (!soundgen::writeOgg(file, make(rate), rate, musicQuality)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("soundgen: wrote %s\n", file.string().c_str());
    }
    return 0;
}
