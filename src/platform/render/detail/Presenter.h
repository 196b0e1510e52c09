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

#include <condition_variable>
#include <deque>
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
    // On the drawing thread: hands over the picture just drawn.
    void show(GLuint colour, int width, int height);
    // On the drawing thread, before it draws into `colour` again: waits until no frame handed
    // over in it is still to be read.
    void waitUntilFree(GLuint colour);

    // The lock the drawing thread's jobs must hold, from start() on; null when they need none.
    std::mutex* commands() { return way_ == Way::xImage ? &commands_ : nullptr; }
    // How frames reach the window, for the window's log line.
    std::string way() const;

  private:
    enum class Way { drawingThread, glSwap, xImage };
    struct Frame {
        GLsync drawn;
        GLuint colour;
        int width, height;
    };
    void dropContext();
    // The X way's thread runs this one job from start() to stop(): it shows the frames handed
    // over, in order, each once it is rasterised.
    void showHandedOver();
    void showThroughX(const Frame& frame);

    WindowHandle& window_;
    Way way_ = Way::drawingThread;
    GlThread thread_;
    SDL_GLContext context_ = nullptr;
    XWindowImage image_;
    std::mutex commands_;
    GLuint readFramebuffer_ = 0;  // the second context's, on its thread

    // The X way's frames: handed over, and the one being shown stays first until it is read.
    std::mutex framesMutex_;
    std::condition_variable framesChanged_;
    std::deque<Frame> frames_;
    bool showing_ = false;  // a frame taken is not yet in the window
    bool stopping_ = false;
};

}  // namespace platform::detail
