// What starting a music theme costs the frame that asks for it: the stream opened and its
// fade-in begun on SDL_mixer's music channel (SDL's dummy device where there is no sound card).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/audio/MixerAudioBackend.h"

namespace {

void themeStart(benchmark::State& state) {
    auto backend = platform::MixerAudioBackend::open();
    if (!backend) {
        state.SkipWithError("no audio device, not even SDL's dummy one");
        return;
    }
    const char* themes[] = {"menu", "stage"};
    int k = 0;
    for (auto _ : state) {
        backend->playMusic(themes[k++ % 2], 0.6f, 1.0f, 0.0f);
        state.PauseTiming();
        // Silence again before the next start, so each one opens its stream from nothing.
        backend->stopMusic(0.0f);
        for (int wait = 0; wait < 500 && !backend->musicPlaying().empty(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        backend->update();
        state.ResumeTiming();
    }
}
BENCHMARK(themeStart)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
