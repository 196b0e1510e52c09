// Token buckets per key; see RateLimiter.h.
#include "server/RateLimiter.h"

#include <algorithm>

namespace topple::server {

bool RateLimiter::allow(const std::string& key) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Buckets that have filled up again say nothing: dropping them keeps the map small.
    if (buckets_.size() > 100000)
        std::erase_if(buckets_, [&](const auto& kv) {
            return std::chrono::duration<double>(now - kv.second.at).count() * rate_ >= burst_;
        });
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * rate_);
        b.at = now;
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace topple::server
