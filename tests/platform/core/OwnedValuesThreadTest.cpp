// Values kept per owner: one per type and owner, the same one on every later look, past the types
// that are kept for quick looks too, and looked up from several threads at once.
#include "platform/core/OwnedValues.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

using platform::OwnedValues;

namespace {
template <int N>
struct Tag {
    int n = N;
};

// Asks for Tag<0> .. Tag<count-1>, more types than are kept for quick looks, and checks that
// each answer is its own value, the same object as last time when `seen` holds one.
template <int... N>
void askAll(OwnedValues& values, std::vector<const void*>& seen, std::integer_sequence<int, N...>) {
    const bool first = seen.empty();
    const std::vector<const void*> now = {&values.get<Tag<N>>()...};
    const std::vector<int> numbers = {values.get<Tag<N>>().n...};
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(numbers[i], static_cast<int>(i));
        if (!first) {
            EXPECT_EQ(now[i], seen[i]) << "type " << i;
        }
    }
    seen = now;
}
}  // namespace

TEST(OwnedValuesThreadTest, EachOwnerKeepsOneValuePerTypeAndHandsTheSameOneBack) {
    const auto types = std::make_integer_sequence<int, 100>{};
    OwnedValues a, b;
    std::vector<const void*> inA, inB;
    askAll(a, inA, types);
    askAll(a, inA, types);
    askAll(b, inB, types);
    for (size_t i = 0; i < inA.size(); ++i) EXPECT_NE(inA[i], inB[i]) << "owners share type " << i;
    a.get<Tag<3>>().n = 33;
    EXPECT_EQ(b.get<Tag<3>>().n, 3);
    {
        OwnedValues later;  // an owner made after another has kept its values starts afresh
        EXPECT_EQ(later.get<Tag<3>>().n, 3);
        EXPECT_NE(&later.get<Tag<3>>(), &a.get<Tag<3>>());
    }
    EXPECT_EQ(a.get<Tag<3>>().n, 33);
}

TEST(OwnedValuesThreadTest, ValuesMadeOnOneThreadAreFoundFromOthersAtOnce) {
    OwnedValues values;
    int& made = values.get<Tag<7>>().n;
    made = 70;
    std::vector<std::thread> lookers;
    std::vector<int> found(8, 0);
    for (size_t t = 0; t < found.size(); ++t)
        lookers.emplace_back([&values, &found, t] {
            for (int k = 0; k < 1000; ++k) found[t] = values.get<Tag<7>>().n;
        });
    for (auto& l : lookers) l.join();
    for (int f : found) EXPECT_EQ(f, 70);
}
