// The size a window opens at: the size asked for, made smaller, keeping its shape, until the
// window and its frame fit the part of the display that windows may use. Plain arithmetic.
#pragma once

namespace platform {

struct WindowFit {
    struct Size {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };
    // What the window manager adds around the window (title bar on top), in pixels.
    struct Frame {
        int top = 0, left = 0, bottom = 0, right = 0;
    };

    // The largest size of the shape of `wanted`, no larger than it, whose window with `frame`
    // fits in `usable`; never below `minimum` on either side (a tiny display keeps a usable
    // window and lets it overhang). A usable area of 0 or less means unknown: `wanted` stands.
    static Size fit(Size wanted, Size usable, Frame frame, int minimum = 200);

    // The frame assumed while the window manager has not said: a title bar and thin borders.
    static constexpr Frame assumedFrame{40, 2, 2, 2};
};

}  // namespace platform
