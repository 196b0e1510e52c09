// A picture in memory shared with the X server, put into a window through a display connection
// of its own, with no GL. It is how frames reach the window when the driver draws in software:
// there a second GL context, made to show frames, walks the drawing context's work unlocked
// inside the driver. Private to the renderer.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::detail {

class XWindowImage {
  public:
    XWindowImage();
    ~XWindowImage();
    XWindowImage(const XWindowImage&) = delete;
    XWindowImage& operator=(const XWindowImage&) = delete;

    // On the thread that made the window. False, with the reason in `whyNot`, unless the window
    // is on an X11 display and its pixels are 24 bits of blue, green and red, in 32: the layout
    // the renderer's pictures have, whose fourth byte such a window ignores. (GLX may give the
    // window a DirectColor visual; its colour map is the driver's concern either way, since
    // the picture's values are what the driver would have put there itself.)
    bool open(SDL_Window* window, std::string& whyNot);
    // From here on, on one thread at a time.
    //
    // The picture to fill, `width` x `height`, top row first, rowLength() pixels a row; null,
    // with one log line, when it cannot be made at that size.
    std::uint8_t* pixels(int width, int height);
    int rowLength() const;
    // Puts the picture into the window's top left corner and waits until the server has copied
    // it: then it is in the window, and its memory may be filled again.
    void put();
    void close();

  private:
    struct X;
    std::unique_ptr<X> x_;
};

}  // namespace platform::detail
