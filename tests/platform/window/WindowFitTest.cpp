// The size a window opens at on displays of every kind: as asked where it fits, else the largest
// of its shape that fits with its frame.
#include <gtest/gtest.h>

#include "platform/window/WindowFit.h"

using platform::WindowFit;

// Runs the window fitting over a table of displays, checking the exact size expected and, on all
// but the smallest, that window plus frame stays inside the usable area.
TEST(SizeFitTest, KeepsTheShapeAndFitsTheFrameInTheUsableArea) {
    const WindowFit::Frame none{};
    // Takes 38 rows and 2 columns off the usable area. For 1024 rows that leaves 986, and 986 *
    // 600 / 1000 = 591.6 is rounded down to 591.
    const WindowFit::Frame titled{37, 1, 1, 1};
    struct Case {
        const char* what;
        WindowFit::Size wanted, usable;
        WindowFit::Frame frame;
        WindowFit::Size expected;
    };
    const Case cases[] = {
        {"fits as it is, no window manager", {600, 1000}, {1280, 1024}, none, {600, 1000}},
        {"a 1024-pixel screen with a title bar", {600, 1000}, {1280, 1024}, titled, {591, 986}},
        {"a 1080 screen with a panel", {600, 1000}, {1920, 1053}, titled, {600, 1000}},
        {"a laptop's 768 rows", {600, 1000}, {1366, 741}, titled, {421, 703}},
        {"a landscape window on a small screen", {1280, 720}, {1024, 768}, titled, {1022, 574}},
        {"never larger than asked", {400, 700}, {3840, 2160}, titled, {400, 700}},
        {"an unknown display leaves it", {600, 1000}, {0, 0}, titled, {600, 1000}},
        {"a tiny display keeps a usable window", {600, 1000}, {160, 120}, titled, {200, 200}},
    };
    for (const Case& c : cases) {
        const WindowFit::Size got = WindowFit::fit(c.wanted, c.usable, c.frame);
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
        // Leaves out the unknown display, where the wanted size comes back unchanged, and the tiny
        // one, where the 200 x 200 minimum is larger than the screen.
        if (c.usable.width >= 400) {
            EXPECT_LE(got.height + c.frame.top + c.frame.bottom, c.usable.height) << c.what;
            EXPECT_LE(got.width + c.frame.left + c.frame.right, c.usable.width) << c.what;
        }
    }
}
