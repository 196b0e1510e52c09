// Where no window manager runs on an X display, nothing acts on a window's wish to fill the
// screen or to go back: the window places itself. Private to the window.
#pragma once

struct SDL_Window;

namespace platform::detail {

class X11Placement {
  public:
    // True when the window is on X11 and no window manager runs there (none has announced
    // itself on the root window).
    static bool unmanaged(SDL_Window* window);
    // Moves and resizes the X window at once and waits until the server has done it.
    static bool place(SDL_Window* window, int x, int y, int width, int height);
};

}  // namespace platform::detail
