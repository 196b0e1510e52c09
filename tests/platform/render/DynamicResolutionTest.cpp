// The 3D pass's scale follows the frame times: down a step at a time while frames run over their
// budget, back up when the frame would fit at the step above, and never on one slow frame.
#include "platform/render/detail/DynamicResolution.h"

#include <gtest/gtest.h>

namespace {
using platform::detail::DynamicResolution;

float after(DynamicResolution& r, double ms, int frames) {
    for (int i = 0; i < frames; ++i) r.frame(ms);
    return r.scale();
}

TEST(DynamicResolutionTest, SlowFramesLowerTheScaleToItsFloorAndRoomRaisesItBack) {
    DynamicResolution r;
    r.setEnabled(true);
    EXPECT_EQ(after(r, 10, 100), 1.0f);
    const float first = after(r, 30, 15);
    EXPECT_LT(first, 1.0f);
    EXPECT_GT(first, DynamicResolution::steps.back());  // a step at a time
    EXPECT_EQ(after(r, 30, 200), DynamicResolution::steps.back());
    EXPECT_EQ(after(r, 4, 400), 1.0f);
    // A frame well inside the budget climbs back all the way, though not all of it scales.
    after(r, 30, 200);
    EXPECT_EQ(after(r, 10, 400), 1.0f);
}

TEST(DynamicResolutionTest, AFrameThatOnlyFitsAtTheLowerStepKeepsIt) {
    DynamicResolution r;
    r.setEnabled(true);
    after(r, 30, 15);
    const float lowered = after(r, 13, 30);
    ASSERT_LT(lowered, 1.0f);
    // 13 ms at this scale would be well over 16 ms at the one above, so it stays.
    EXPECT_EQ(after(r, 13, 400), lowered);
}

TEST(DynamicResolutionTest, OneSlowFrameOrSwitchedOffChangesNothing) {
    DynamicResolution r;
    r.setEnabled(true);
    for (int i = 0; i < 20; ++i) {
        r.frame(10);
        if (i % 10 == 5) r.frame(60);
    }
    EXPECT_EQ(r.scale(), 1.0f);
    DynamicResolution off;
    EXPECT_EQ(after(off, 50, 200), 1.0f);
    r.setEnabled(true);
    after(r, 40, 100);
    r.setEnabled(false);
    EXPECT_EQ(r.scale(), 1.0f);
}

}  // namespace
