// Cost of progress-store reads (hits and misses) and of writes, each committed and synced, on a
// real file in a temporary directory.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Log.h"
#include "platform/storage/ProgressStore.h"
#include "support/ScratchDir.h"

using platform::ProgressStore;

namespace {

// A store with the keys a well-played game has: 400 star ratings and the counters.
class StoreOnDisk {
  public:
    StoreOnDisk() {
        store_ = ProgressStore::open(dir_ / "progress.sqlite3");
        for (int i = 0; i < 400; ++i) store_->setInt("STARS_LEVEL" + std::to_string(i), i % 4);
        store_->setInt("currentlevel", 399);
        store_->setString("SOUND_ON", "true");
    }
    ProgressStore& store() { return *store_; }

  private:
    topple::testing::ScratchDir dir_;  // declared first, so it goes after the store is closed
    std::unique_ptr<ProgressStore> store_;
};

void getIntHit(benchmark::State& state) {
    StoreOnDisk disk;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(disk.store().getInt("STARS_LEVEL" + std::to_string(i)));
        i = (i + 1) % 400;
    }
}
BENCHMARK(getIntHit);

void getIntMiss(benchmark::State& state) {
    StoreOnDisk disk;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(disk.store().getInt("STARS_LEVEL" + std::to_string(400 + i)));
        i = (i + 1) % 400;
    }
}
BENCHMARK(getIntMiss);

// One whole total of stars, as the level screen reads it: 400 reads.
void totalOf400Reads(benchmark::State& state) {
    StoreOnDisk disk;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < 400; ++i) sum += disk.store().getInt("STARS_LEVEL" + std::to_string(i));
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(totalOf400Reads)->Unit(benchmark::kMicrosecond);

void setIntCommitted(benchmark::State& state) {
    StoreOnDisk disk;
    int i = 0;
    for (auto _ : state) disk.store().setInt("DESTRUCTION", ++i);
}
BENCHMARK(setIntCommitted)->Unit(benchmark::kMicrosecond);

}  // namespace
