// A flat set of touching pairs (two record ids in one 64-bit key) for one physics step: open
// addressing with linear probing, cleared in one sweep, so the per-step contact pass allocates
// nothing once it has grown to the scene's size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::detail {

class PairSet {
  public:
    PairSet() : slots_(1024, 0), shift_(64 - 10) {}

    // Keys are never 0 (record ids start at 1).
    static std::uint64_t key(std::uint32_t a, std::uint32_t b) {
        return a < b ? (static_cast<std::uint64_t>(a) << 32) | b : (static_cast<std::uint64_t>(b) << 32) | a;
    }

    // True when the key was not there before.
    bool insert(std::uint64_t key) {
        if ((size_ + 1) * 2 > slots_.size()) grow();
        return place(key);
    }
    bool contains(std::uint64_t key) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = slot(key);; i = (i + 1) & mask) {
            if (slots_[i] == key) return true;
            if (slots_[i] == 0) return false;
        }
    }
    void clear() {
        if (size_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), 0);
        size_ = 0;
    }
    std::size_t size() const { return size_; }
    void swap(PairSet& other) noexcept {
        slots_.swap(other.slots_);
        std::swap(size_, other.size_);
        std::swap(shift_, other.shift_);
    }

  private:
    // The top bits of the product: every bit of both ids reaches them. Lower bits would leave
    // out the first id's high bits, and the many pairs of one body would crowd into a few slots.
    std::size_t slot(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
    }
    bool place(std::uint64_t key) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = slot(key);; i = (i + 1) & mask) {
            if (slots_[i] == key) return false;
            if (slots_[i] == 0) {
                slots_[i] = key;
                ++size_;
                return true;
            }
        }
    }
    void grow() {
        std::vector<std::uint64_t> old(slots_.size() * 2, 0);
        old.swap(slots_);
        --shift_;
        size_ = 0;
        for (std::uint64_t k : old)
            if (k) place(k);
    }

    std::vector<std::uint64_t> slots_;  // a power of two of them, 2^(64 - shift_)
    unsigned shift_;
    std::size_t size_ = 0;
};

}  // namespace platform::detail
