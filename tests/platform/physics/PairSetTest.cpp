// The set of touching pairs behind enter notifications: exact membership through growth,
// clearing and swapping, including the common shape of many pairs around one body.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/physics/detail/PairSet.h"

using platform::detail::PairSet;

TEST(PairSetTest, HoldsExactlyThePairsPutInThroughGrowthClearAndSwap) {
    // A pile: each body touches its neighbours; body 1 (the ground) touches all of them.
    std::vector<std::uint64_t> pairs;
    for (std::uint32_t b = 2; b < 3000; ++b) {
        pairs.push_back(PairSet::key(1, b));
        pairs.push_back(PairSet::key(b, b + 1));
        pairs.push_back(PairSet::key(b + 7, b));
    }
    PairSet set;
    for (std::uint64_t k : pairs) EXPECT_TRUE(set.insert(k));
    EXPECT_FALSE(set.insert(PairSet::key(2, 1)));  // either order names the same pair
    EXPECT_EQ(set.size(), pairs.size());
    for (std::uint64_t k : pairs) EXPECT_TRUE(set.contains(k));
    for (std::uint32_t b = 2; b < 3000; ++b) EXPECT_FALSE(set.contains(PairSet::key(b, b + 2)));

    PairSet other;
    other.insert(PairSet::key(5, 9));
    other.swap(set);
    EXPECT_TRUE(set.contains(PairSet::key(9, 5)));
    EXPECT_FALSE(set.contains(pairs.front()));
    EXPECT_TRUE(other.contains(pairs.back()));
    // The smaller table goes on growing after the swap.
    for (std::uint64_t k : pairs) set.insert(k);
    EXPECT_EQ(set.size(), pairs.size() + 1);
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains(PairSet::key(5, 9)));
}
