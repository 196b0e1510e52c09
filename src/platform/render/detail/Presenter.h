// Shows drawn frames in the window from a thread of its own, with a second GL context that shares
// the drawing one's objects: it waits for a frame to be rasterised and then shows it, while the
// drawing thread draws the next. It shows them one of three ways, chosen as the window opens:
// - a GPU driver's frames are copied into the window and swapped by the second context;
// - a software driver's are read into memory by the second context and put into the window by
//   the X server, and the two contexts take turns to issue commands: Mesa's llvmpipe lets one
//   context walk another's binned work unlocked, and crashes when that work is freed meanwhile;
// - without a second context (or an X11 window, for a software driver) the drawing thread shows
//   its frames itself.
// Private to the renderer.
#pragma once

#include <mutex>
#include <string>

#include "platform/render/detail/Gl.h"
#include "platform/render/detail/GlThread.h"
#include "platform/render/detail/XWindowImage.h"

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
    // Waits until the last frame handed over is in the window.
    void finish();
    // On the drawing thread: hands over the picture just drawn, once the one before is read.
    void show(GLuint colour, int width, int height);

    // The lock the drawing thread's jobs must hold, from start() on; null when they need none.
    std::mutex* commands() { return way_ == Way::xImage ? &commands_ : nullptr; }
    // How frames reach the window, for the window's log line.
    std::string way() const;

  private:
    enum class Way { drawingThread, glSwap, xImage };
    void dropContext();

    WindowHandle& window_;
    Way way_ = Way::drawingThread;
    GlThread thread_;
    SDL_GLContext context_ = nullptr;
    XWindowImage image_;
    std::mutex commands_;
    GLuint readFramebuffer_ = 0;  // the second context's, on its thread
};

}  // namespace platform::detail
