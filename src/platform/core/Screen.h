// The size of the screen in pixels: the application's configured size, or what the window
// reports after a resize. Cameras and canvases read it every time, so a resize applies at once.
#pragma once

namespace platform {

class Screen {
  public:
    // Pixels; the configured size of the running application (600x1000 without one) unless
    // the window has set its own.
    static int width();
    static int height();
    // The window calls this when its drawable size changes (the running application's size follows).
    static void setSize(int width, int height);
    // Pixels per point of the display, 1 on a plain screen and 2 on a 2x one: the interface's
    // largest size grows with it, so text keeps its physical size. `--scale` sets it; the window
    // sets it from the display's DPI when no --scale was given.
    static float uiScale();
    static void setUiScale(float scale);
};

}  // namespace platform
