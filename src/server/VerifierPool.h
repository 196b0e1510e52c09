// The threads that verify queued plays: each takes the oldest waiting play from the database,
// re-simulates it and records the verdict. The queue lives in the database, so plays wait out a
// restart, and pools on several machines can share one PostgreSQL queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/GamesStore.h"
#include "server/PlayVerifier.h"

namespace topple::server {

class VerifierPool {
  public:
    VerifierPool(GamesStore& store, const PlayVerifier& verifier, int threads, int leaseSeconds);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // A play was queued: a sleeping worker looks at once.
    void wake();
    // Waits until a verdict was recorded (by any worker of this process) or `ms` passed.
    void awaitVerdict(int ms);
    void stop();

  private:
    void work(int index);

    GamesStore& store_;
    const PlayVerifier& verifier_;
    int leaseSeconds_;
    std::string instance_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable verdicts_;
    unsigned long long wakes_ = 0;
    unsigned long long verdictCount_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace topple::server
