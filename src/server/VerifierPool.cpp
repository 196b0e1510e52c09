// The verifying threads; see VerifierPool.h.
#include "server/VerifierPool.h"

#include <chrono>
#include <iostream>

#include "server/Tokens.h"

namespace topple::server {
namespace {
long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

VerifierPool::VerifierPool(GamesStore& store, const PlayVerifier& verifier, int threads, int leaseSeconds)
    : store_(store), verifier_(verifier), leaseSeconds_(leaseSeconds), instance_(Tokens::newId()) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i] { work(i); });
}

VerifierPool::~VerifierPool() {
    stop();
}

void VerifierPool::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void VerifierPool::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    work_.notify_one();
}

void VerifierPool::awaitVerdict(int ms) {
    std::unique_lock lock(mutex_);
    const auto seen = verdictCount_;
    verdicts_.wait_for(lock, std::chrono::milliseconds(ms),
                       [&] { return verdictCount_ != seen || stopping_; });
}

void VerifierPool::work(int index) {
    const std::string worker = instance_ + "-" + std::to_string(index);
    bool complained = false;
    while (!stopping_) {
        std::optional<PlayJob> job;
        const long long now = nowMs();
        const StoreStatus taken = store_.claim(worker, now, now - leaseSeconds_ * 1000LL, job);
        if (taken == StoreStatus::unavailable && !complained) {
            std::cerr << "topple server: verifier " << index
                      << ": the database cannot be reached; retrying\n";
            complained = true;
        }
        if (!job) {
            // Nothing waits (or the database is away): sleep until a play is queued, and look
            // again now and then for plays other processes queued.
            std::unique_lock lock(mutex_);
            const auto seen = wakes_;
            work_.wait_for(lock, std::chrono::milliseconds(taken == StoreStatus::ok ? 500 : 1000),
                           [&] { return stopping_ || wakes_ != seen; });
            continue;
        }
        complained = false;
        const Verdict verdict = verifier_.verify(job->replay);
        if (verdict.aborted) break;
        // A verdict the database did not take stays undone: the play goes back to the queue
        // when its lease runs out, and is verified again.
        for (int attempt = 0; attempt < 30 && !stopping_; ++attempt) {
            const StoreStatus s = store_.finish(job->digest, worker, verdict, nowMs());
            if (s != StoreStatus::unavailable) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        {
            std::lock_guard lock(mutex_);
            ++verdictCount_;
        }
        verdicts_.notify_all();
    }
}

}  // namespace topple::server
