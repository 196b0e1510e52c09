// Putting pictures into an X11 window: through a shared memory segment where the server can
// attach one (a copy inside the server), else over the connection.
#include "platform/render/detail/XWindowImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/core/Log.h"

// Last: Xlib's macros (Bool, None, Status) would otherwise reach into the headers above.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace platform::detail {
namespace {

// Xlib has one error handler for the whole process. While a segment is attached, errors on the
// attaching connection are noted here; any other connection's go on to the handler before.
std::mutex trapping;
std::atomic<Display*> trapped{nullptr};
std::atomic<bool> trappedError{false};
std::atomic<XErrorHandler> previousHandler{nullptr};

// Xlib calls this on whichever thread meets the error, which is why the state it reads is atomic.
// Xlib ignores the returned value.
int noteError(Display* display, XErrorEvent* error) {
    if (display == trapped.load()) {
        trappedError = true;
        return 0;
    }
    const XErrorHandler before = previousHandler.load();
    return before ? before(display, error) : 0;
}

// True when the server attached the segment.
bool attach(Display* display, XShmSegmentInfo& segment) {
    const std::lock_guard lock(trapping);
    // Flushes out errors of earlier requests while the former handler is still installed, so they
    // are not mistaken for a failed attach.
    XSync(display, False);
    trapped = display;
    trappedError = false;
    previousHandler = XSetErrorHandler(noteError);
    XShmAttach(display, &segment);
    // XShmAttach only queues a request; waiting for the server here brings any error in before the
    // handler is put back.
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    trapped = nullptr;
    return !trappedError;
}

}  // namespace

struct XWindowImage::X {
    Display* display = nullptr;
    ::Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool canShare = false;  // the server has the extension, and attached every segment so far
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    bool shared = false;  // `image` lives in `segment`

    // The order matters for a shared image: the server detaches first, then `data` is cleared, and
    // only then is the memory unmapped. A plain image keeps its `data`, which XDestroyImage frees.
    void dropImage() {
        if (!image) return;
        if (shared) {
            XShmDetach(display, &segment);
            XSync(display, False);
            image->data = nullptr;  // the segment's, not Xlib's to free
            shmdt(segment.shmaddr);
            segment = {};
        }
        XDestroyImage(image);
        image = nullptr;
        shared = false;
    }

    bool makeShared(int width, int height) {
        image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) return false;
        const auto giveUp = [&](bool attachedHere) {
            if (attachedHere) shmdt(segment.shmaddr);
            XDestroyImage(image);  // no data yet: the segment is not Xlib's to free
            image = nullptr;
            segment = {};
            return false;
        };
        // Sized by the image's real row length: 640 by 480 at 32 bits a pixel needs 2560 * 480 =
        // 1228800 bytes. Mode 0600 limits access to the same user.
        segment.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height),
                   IPC_CREAT | 0600);
        if (segment.shmid < 0) return giveUp(false);
        segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        // shmat reports failure as -1, not as null.
        const bool mapped = segment.shmaddr != reinterpret_cast<char*>(-1);
        segment.readOnly = True;
        // attach() is skipped when the mapping failed. The removal below runs in either case, so a
        // failed attempt leaves no segment behind.
        const bool attached = mapped && attach(display, segment);
        // Gone once both sides let go of it, however the game ends.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        if (!attached) return giveUp(mapped);
        image->data = segment.shmaddr;
        shared = true;
        return true;
    }

    bool makePlain(int width, int height) {
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!image) return false;
        // Comes from malloc because XDestroyImage will free it; the contents start uninitialised.
        image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
        if (image->data) return true;
        XDestroyImage(image);
        image = nullptr;
        return false;
    }
};

// Defined here, where X is complete, because the header only declares it and unique_ptr needs the
// full type to delete it.
XWindowImage::XWindowImage() = default;
XWindowImage::~XWindowImage() {
    close();
}

// Drops any earlier connection first and sets `x_` only at the very end, so a failed open() leaves
// the object closed.
bool XWindowImage::open(SDL_Window* window, std::string& whyNot) {
    close();
    SDL_SysWMinfo info;
    // SDL checks this version before filling in the structure, so it must be set before the query.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        whyNot = "the window is not on an X11 display";
        return false;
    }
    auto x = std::make_unique<X>();
    x->display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (!x->display) {
        whyNot = "no second connection to the X display";
        return false;
    }
    x->window = info.info.x11.window;
    XWindowAttributes attributes;
    // The checks run left to right, so the attributes are read only once the query has succeeded.
    // These masks with least significant byte first put blue, green, red and a spare byte in
    // memory.
    const bool bgrx =
        XGetWindowAttributes(x->display, x->window, &attributes) && attributes.visual &&
        (attributes.visual->c_class == TrueColor || attributes.visual->c_class == DirectColor) &&
        attributes.depth == 24 && attributes.visual->red_mask == 0xff0000 &&
        attributes.visual->green_mask == 0xff00 && attributes.visual->blue_mask == 0xff &&
        ImageByteOrder(x->display) == LSBFirst;
    if (!bgrx) {
        // X has no destructor that closes the connection, so this early return must do it.
        XCloseDisplay(x->display);
        whyNot = "the window's pixels are not 24-bit blue, green, red in 32";
        return false;
    }
    x->visual = attributes.visual;
    x->depth = attributes.depth;
    x->gc = XCreateGC(x->display, x->window, 0, nullptr);
    // Only says that the extension exists; whether the server can reach this machine's memory
    // shows at the first attach in makeShared().
    x->canShare = XShmQueryExtension(x->display);
    x_ = std::move(x);
    return true;
}

std::uint8_t* XWindowImage::pixels(int width, int height) {
    if (!x_ || width < 1 || height < 1) return nullptr;
    X& x = *x_;
    // The same size reuses the buffer, so a returned pointer holds until the size changes or
    // close() runs.
    if (x.image && x.image->width == width && x.image->height == height)
        return reinterpret_cast<std::uint8_t*>(x.image->data);
    x.dropImage();
    if (x.canShare && !x.makeShared(width, height)) {
        // Stays off until the next open(), so the attach is not retried and the message not
        // repeated at every resize.
        x.canShare = false;
        Log::info(
            "renderer: the X server cannot attach the game's shared memory, frames go over the connection");
    }
    if (!x.image && !x.makePlain(width, height)) {
        Log::error("renderer: no " + std::to_string(width) + "x" + std::to_string(height) +
                   " picture to show frames in");
        return nullptr;
    }
    return reinterpret_cast<std::uint8_t*>(x.image->data);
}

// Counted in 4-byte pixels and possibly more than the width; 0 before pixels() has made an image.
// Read it after pixels(), since a new size can change it.
int XWindowImage::rowLength() const {
    return x_ && x_->image ? x_->image->bytes_per_line / 4 : 0;
}

void XWindowImage::put() {
    if (!x_ || !x_->image) return;
    X& x = *x_;
    const auto w = static_cast<unsigned>(x.image->width), h = static_cast<unsigned>(x.image->height);
    if (x.shared)
        XShmPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, w, h, False);
    else
        XPutImage(x.display, x.window, x.gc, x.image, 0, 0, 0, 0, w, h);
    // No completion event was asked for, so this round trip is what tells that the server is done
    // reading the shared memory.
    XSync(x.display, False);
}

// The image and graphics context go before the connection they need. A repeated call returns at
// once, so open() and the destructor can call it unconditionally.
void XWindowImage::close() {
    if (!x_) return;
    x_->dropImage();
    if (x_->gc) XFreeGC(x_->display, x_->gc);
    XCloseDisplay(x_->display);
    x_.reset();
}

}  // namespace platform::detail
