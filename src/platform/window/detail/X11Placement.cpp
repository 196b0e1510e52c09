// Placing an SDL window on an X display that has no window manager.
#include "platform/window/detail/X11Placement.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

// Last: Xlib's macros (Bool, None, Status) would otherwise reach into the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::detail {
namespace {
bool x11(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

bool X11Placement::unmanaged(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11(window, info)) return false;
    Display* display = info.info.x11.display;
    // A window manager that follows the desktop conventions names its own window on the root.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                       &type, &format, &count, &after, &data);
    const bool announced = got == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return !announced;
}

bool X11Placement::place(SDL_Window* window, int x, int y, int width, int height) {
    SDL_SysWMinfo info;
    if (!x11(window, info) || width <= 0 || height <= 0) return false;
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    XSync(info.info.x11.display, False);
    return true;
}

}  // namespace platform::detail
