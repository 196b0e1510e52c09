// Notes are placed on a beat grid in whole samples and mixed in modulo the theme's length; the
// voices are sums of sines under envelopes that end at zero, so no note clicks where it stops.
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Random.h"

namespace soundgen {
namespace {
// Both themes are built the same way: fix the beat in whole samples, size the buffer to whole
// bars, add layer upon layer, then scale the sum. One list of chords, a chord per bar, gives the
// pitches to the pads, bass, tune and arpeggio. Notes go through play and drums through hit, and
// both add to what is already there. The tune and the noise drums draw from the shared random
// source, so the order of those calls is part of the result.
constexpr double twoPi = 6.283185307179586;

using Samples = std::vector<float>;

// Equal temperament from A4: note 69 gives 440 Hz, 81 gives 880 and 60 about 261.6.
double frequency(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

enum class Voice { Pluck, Pad, Bass };

// `seconds` leaves out the release, which play adds after it. The pad voice ignores `decay`.
struct Note {
    long start = 0;        // samples from the theme's start
    double seconds = 0.5;  // held for
    int midi = 60;
    float gain = 0.2f;
    Voice voice = Voice::Pluck;
    double decay = 0.3;  // seconds, for plucks and the bass
};

// Adds one note to the looping theme; what rings past the end sounds at the start.
void play(Samples& out, int rate, const Note& n) {
    const double f = frequency(n.midi);
    const double release = n.voice == Voice::Pad ? 0.8 : 0.03;
    const double length = n.seconds + release;
    // Covers the hold and the release: a pluck held 0.5 s lasts 0.53 s, which is 11686 samples at
    // a rate of 22050.
    const auto count = static_cast<long>(length * rate);
    const auto size = static_cast<long>(out.size());
    for (long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0, env = 1;
        switch (n.voice) {
            case Voice::Pluck:
                // Harmonic h starts at 1/h^1.4 of the first and dies away h times as fast, so the
                // tone is bright when struck and soon mellows. The decay sits inside the sum
                // because it differs for each harmonic; `env` adds only the 4 ms attack.
                for (int h = 1; h <= 4; ++h)
                    v += std::sin(twoPi * f * h * t) / std::pow(h, 1.4) * std::exp(-t * h / n.decay);
                env = std::min(1.0, t / 0.004);
                break;
            case Voice::Pad:
                // The second sine is 0.4% sharp, so the two drift in and out of step: at 220 Hz
                // they beat about 0.88 times a second.
                v = std::sin(twoPi * f * t) + 0.6 * std::sin(twoPi * f * 1.004 * t) +
                    0.25 * std::sin(twoPi * 2 * f * t);
                env = std::min(1.0, t / 0.45);
                break;
            case Voice::Bass:
                v = std::sin(twoPi * f * t) + 0.35 * std::sin(twoPi * 2 * f * t) +
                    0.1 * std::sin(twoPi * 3 * f * t);
                env = std::min(1.0, t / 0.006) * std::exp(-t / n.decay);
                break;
        }
        // Held, then let go: down to zero over the release, so the last sample is silent.
        if (t > n.seconds) env *= std::max(0.0, 1.0 - (t - n.seconds) / release);
        // The modulo needs a start that is not negative and a buffer that is not empty. A note
        // longer than the theme would lap round and add to itself.
        out[static_cast<std::size_t>((n.start + i) % size)] += static_cast<float>(v * env * n.gain);
    }
}

// A drum sound mixed in once at `start`, wrapping as the notes do.
void hit(Samples& out, long start, const Samples& sound, float gain) {
    const auto size = static_cast<long>(out.size());
    for (std::size_t i = 0; i < sound.size(); ++i)
        out[static_cast<std::size_t>((start + static_cast<long>(i)) % size)] += sound[i] * gain;
}

// The pitch drops from 120 Hz towards 45 Hz, reaching about 73 Hz after 30 ms. The phase is summed
// step by step because the frequency changes; multiplying the current frequency by t would bend
// the pitch wrongly.
Samples kick(int rate) {
    Samples s(static_cast<std::size_t>(0.32 * rate));
    double phase = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += twoPi * (45 + 75 * std::exp(-t / 0.03)) / rate;
        // The exponential never quite reaches zero, so the linear factor takes the last sample
        // down to 1/size of its level and the end does not click.
        s[i] = static_cast<float>(std::sin(phase) * std::exp(-t / 0.09) * std::min(1.0, t / 0.002) *
                                  (1.0 - static_cast<double>(i) / static_cast<double>(s.size())));
    }
    return s;
}

// Noise through a one-pole high-pass: a snare's rattle when `tone` is given, else a hat.
Samples noiseHit(int rate, double seconds, double decay, double tone) {
    Samples s(static_cast<std::size_t>(seconds * rate));
    float last = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // One draw per sample, so changing the length or the rate shifts every later draw from the
        // same source.
        const float white = platform::Random::range(-1.0f, 1.0f);
        const float high = white - last * 0.6f;
        last = white;
        double v = high * std::exp(-t / decay);
        if (tone > 0) v += 0.8 * std::sin(twoPi * tone * t) * std::exp(-t / 0.035);
        s[i] = static_cast<float>(v * std::min(1.0, t / 0.001) *
                                  (1.0 - static_cast<double>(i) / static_cast<double>(s.size())));
    }
    return s;
}

// Scales up as well as down: a loudest sample of 2.0 with a peak of 0.8 multiplies everything by
// 0.4. Silence is left alone, since its peak would be a division by zero.
void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

// Only the third tells minor from major: Am gives 69, 72, 76 and C gives 60, 64, 67.
struct Chord {
    int root;  // MIDI note of the triad's lowest tone, around middle C
    bool minor;
    int third() const { return root + (minor ? 3 : 4); }
    int fifth() const { return root + 7; }
};
constexpr Chord C{60, false}, Dm{62, true}, Em{64, true}, F{65, false}, G{67, false}, Am{69, true},
    E{64, false};

// A tune over the chords: each eighth may sound, stepping along the chord's tones near the last.
void tune(Samples& out, int rate, long beat, const std::vector<Chord>& bars, float chance, float gain,
          double decay, int octave) {
    // An index into the ladder, not a pitch. It carries over from bar to bar, so when the chord
    // changes the tune stays at about the same height.
    int last = 2;
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        const Chord& c = bars[bar];
        const int ladder[] = {c.root - 12, c.third() - 12, c.fifth() - 12, c.root,
                              c.third(),   c.fifth(),      c.root + 12};
        for (int eighth = 0; eighth < 8; ++eighth) {
            // A silent eighth uses one draw and a sounding one two, so a change of `chance` also
            // alters what is drawn afterwards.
            if (platform::Random::range(0.0f, 1.0f) > chance) continue;
            // The clamp keeps the step within the ladder's seven tones.
            last = std::clamp(last + platform::Random::range(-2, 3), 0, 6);
            // Multiplying before halving keeps an odd beat from drifting: with a beat of 15751,
            // eighth 2 starts at 15751, not at twice 7875.
            play(out, rate,
                 {.start = (static_cast<long>(bar) * 8 + eighth) * beat / 2,
                  .seconds = static_cast<double>(beat) / rate * 0.45,
                  .midi = ladder[last] + octave,
                  .gain = gain,
                  .voice = Voice::Pluck,
                  .decay = decay});
        }
    }
}

void chords(Samples& out, int rate, long beat, const std::vector<Chord>& bars, float gain) {
    // The triad sounds an octave below the chord's own notes. It is held until 0.3 s before the
    // bar ends, and the 0.8 s release then overlaps the next chord by 0.5 s; the last bar's
    // overlaps the first.
    for (std::size_t bar = 0; bar < bars.size(); ++bar)
        for (int tone : {bars[bar].root - 12, bars[bar].third() - 12, bars[bar].fifth() - 12})
            play(out, rate,
                 {.start = static_cast<long>(bar) * 4 * beat,
                  .seconds = 4.0 * static_cast<double>(beat) / rate - 0.3,
                  .midi = tone,
                  .gain = gain,
                  .voice = Voice::Pad});
}
}  // namespace

std::vector<float> menuTheme(int rate) {
    // Rounded once, so that everything counted in beats agrees with the buffer's length. At 22050
    // a beat is 15750 samples, and 24 bars of 4 make 1512000, about 68.6 s.
    const long beat = std::lround(rate * 60.0 / 84.0);
    const std::vector<Chord> bars = {C, Am, F,  G,  C, Em, F, G,  Am, F, C, G,
                                     F, G,  Em, Am, F, G,  C, Am, Dm, G, F, G};
    Samples out(static_cast<std::size_t>(bars.size()) * 4 * static_cast<std::size_t>(beat), 0.0f);
    chords(out, rate, beat, bars, 0.11f);
    for (std::size_t bar = 0; bar < bars.size(); ++bar)
        for (int half = 0; half < 2; ++half)
            play(out, rate,
                 {.start = (static_cast<long>(bar) * 4 + half * 2) * beat,
                  .seconds = 2.0 * static_cast<double>(beat) / rate - 0.05,
                  .midi = bars[bar].root - 24,
                  .gain = 0.30f,
                  .voice = Voice::Bass,
                  .decay = 0.9});
    tune(out, rate, beat, bars, 0.5f, 0.20f, 0.35, 12);
    const Samples soft = kick(rate);
    for (std::size_t bar = 0; bar < bars.size(); ++bar)
        hit(out, static_cast<long>(bar) * 4 * beat, soft, 0.25f);
    // Has to come last: the layers simply add up and may pass 1 before this.
    normalise(out, 0.75f);
    return out;
}

std::vector<float> stageTheme(int rate) {
    const long beat = std::lround(rate * 60.0 / 118.0);
    std::vector<Chord> bars = {Am, F, C, G, Am, F, C, G, Am, F, G, E, F, G, Am, Am};
    // The copy is needed because a vector must not be given its own iterators to insert from. Its
    // size, 16, also marks where the second pass begins.
    const std::vector<Chord> half = bars;
    bars.insert(bars.end(), half.begin(), half.end());
    Samples out(static_cast<std::size_t>(bars.size()) * 4 * static_cast<std::size_t>(beat), 0.0f);
    chords(out, rate, beat, bars, 0.07f);
    // A running bass in eighths, the octave above on the off-beats.
    for (std::size_t bar = 0; bar < bars.size(); ++bar)
        for (int eighth = 0; eighth < 8; ++eighth)
            play(out, rate,
                 {.start = (static_cast<long>(bar) * 8 + eighth) * beat / 2,
                  .seconds = 0.5 * static_cast<double>(beat) / rate - 0.03,
                  .midi = bars[bar].root - 24 + (eighth % 2 ? 12 : 0),
                  .gain = 0.22f,
                  .voice = Voice::Bass,
                  .decay = 0.16});
    // The arpeggio joins for the second time through.
    for (std::size_t bar = half.size(); bar < bars.size(); ++bar) {
        const Chord& c = bars[bar];
        // The four tones go round four times a bar: sixteenth 5 takes up[1], the third.
        const int up[] = {c.root, c.third(), c.fifth(), c.root + 12};
        for (int sixteenth = 0; sixteenth < 16; ++sixteenth)
            play(out, rate,
                 {.start = (static_cast<long>(bar) * 16 + sixteenth) * beat / 4,
                  .seconds = 0.2 * static_cast<double>(beat) / rate,
                  .midi = up[sixteenth % 4] + 12,
                  .gain = 0.07f,
                  .voice = Voice::Pluck,
                  .decay = 0.09});
    }
    tune(out, rate, beat, bars, 0.55f, 0.17f, 0.22, 12);
    // Each drum is made once and reused, so every snare hit has the same noise. The snare is drawn
    // before the hat, and both after the tune; another order would change the sounds.
    const Samples k = kick(rate), snare = noiseHit(rate, 0.22, 0.06, 185),
                  hat = noiseHit(rate, 0.05, 0.012, 0);
    for (std::size_t bar = 0; bar < bars.size(); ++bar) {
        const long at = static_cast<long>(bar) * 4 * beat;
        hit(out, at, k, 0.55f);
        hit(out, at + 2 * beat, k, 0.55f);
        // Every fourth bar gets an extra kick half a beat after the one on its third beat.
        if (bar % 4 == 3) hit(out, at + 2 * beat + beat / 2, k, 0.4f);
        hit(out, at + beat, snare, 0.35f);
        hit(out, at + 3 * beat, snare, 0.35f);
        for (int eighth = 0; eighth < 8; ++eighth)
            hit(out, at + eighth * beat / 2, hat, eighth % 2 ? 0.12f : 0.07f);
    }
    normalise(out, 0.8f);
    return out;
}

}  // namespace soundgen
