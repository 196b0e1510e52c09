// Shows drawn frames in the window on a second context of its own, sharing the drawing one's
// objects: a swap waits for the frame to be rasterised and then copies it to the display, and
// the drawing thread draws the next frame meanwhile. Without a second context its jobs run on
// the calling (drawing) thread. Private to the renderer.
#pragma once

#include "platform/render/detail/Gl.h"
#include "platform/render/detail/GlThread.h"

namespace platform::detail {

struct WindowHandle;

class Presenter {
  public:
    explicit Presenter(WindowHandle& window) : window_(window) {}

    // Made while the engine thread still holds the drawing context, and handed to its thread
    // once the drawing thread holds its own.
    void makeContext();
    void start();
    void stop();
    // Waits until the last frame handed over is shown.
    void finish() { thread_.finish(); }
    // On the drawing thread: hands over the picture just drawn, once the one before is shown.
    void show(GLuint colour, int width, int height);

  private:
    WindowHandle& window_;
    GlThread thread_;
    SDL_GLContext context_ = nullptr;
};

}  // namespace platform::detail
