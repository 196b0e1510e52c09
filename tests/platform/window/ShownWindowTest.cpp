// What the window shows on the X display, read back through a connection of the test's own: the
// picture a player sees must be the one drawn, row for row and colour for colour, however the
// renderer lays its pictures out in memory to make showing them cheap.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/SceneManager.h"
#include "platform/render/GLRenderer.h"
#include "platform/window/WindowFixture.h"

// Last: Xlib's macros (Bool, None, Status) would otherwise reach into the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace platform;

namespace {
constexpr int W = 240, H = 400;

// The box is red and off the middle: a picture turned over or with red and blue swapped differs.
void buildScene(Scene& s) {
    window_test::addBoxOnGround(s, {1.5f, 2.0f, 0});
}

// The process's one SDL window as the X server has it, read through a second connection.
class XWindowReader {
  public:
    ~XWindowReader() {
        if (display_) XCloseDisplay(display_);
    }
    // False when there is no X11 window of this process to read.
    bool open() {
        SDL_Window*& window = sdlWindow_;
        for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        display_ = XOpenDisplay(nullptr);
        if (!display_) return false;
        window_ = info.info.x11.window;
        // Keeps what the window shows while another one covers it.
        XSetWindowAttributes keep{};
        keep.backing_store = Always;
        XChangeWindowAttributes(display_, window_, CWBackingStore, &keep);
        XSync(display_, False);
        return true;
    }
    // The window's top left `width` x `height`, top row first, RGBA like a Picture; empty when
    // the window cannot be read.
    Picture read(int width, int height) const {
        Picture p;
        XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) return p;
        p.width = width, p.height = height;
        p.rgba.resize(static_cast<size_t>(width * height * 4));
        const auto channel = [](unsigned long pixel, unsigned long mask) {
            int shift = 0;
            while (mask && !(mask & 1)) mask >>= 1, ++shift;
            return static_cast<std::uint8_t>((pixel >> shift) & mask);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                std::uint8_t* at = &p.rgba[static_cast<size_t>((y * width + x) * 4)];
                at[0] = channel(pixel, image->red_mask);
                at[1] = channel(pixel, image->green_mask);
                at[2] = channel(pixel, image->blue_mask);
                at[3] = 255;
            }
        XDestroyImage(image);
        return p;
    }

    SDL_Window* sdlWindow() const { return sdlWindow_; }

  private:
    SDL_Window* sdlWindow_ = nullptr;
    Display* display_ = nullptr;
    ::Window window_ = 0;
};

int differingPixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ++n;
    return n;
}
}  // namespace

TEST(ShownWindowTest, TheWindowShowsEachPictureAsItWasDrawn) {
    window_test::Window window{W, H};
    SceneManager::registerScene("ShownWindowScene", buildScene);
    if (!window.open()) GTEST_SKIP() << "no display could be opened: " << window_test::Window::lastLine();
    const std::string opened = window_test::Window::lastLine();
    ASSERT_TRUE(window.app.start("ShownWindowScene"));
    XWindowReader reader;
    if (!reader.open()) GTEST_SKIP() << "the window is not on an X11 display";
    GLRenderer& renderer = *window.runner.renderer();
    // Mesa's software rasteriser must not have a second context show frames (it walks the
    // drawing context's work unlocked): its frames go through X.
    if (opened.find("llvmpipe") != std::string::npos) {
        EXPECT_NE(renderer.presentation().find("through X"), std::string::npos) << renderer.presentation();
    }

    // At the window's resolution, scaled up, and after the window changes size (the picture
    // shown is made anew): each time the frame's picture is what shows.
    struct Case {
        float scale;
        int width, height;
    };
    for (const Case c : {Case{1.0f, W, H}, Case{0.5f, W, H}, Case{1.0f, W + 80, H - 40}}) {
        renderer.setResolutionScale(c.scale);
        if (c.width != W || c.height != H) SDL_SetWindowSize(reader.sdlWindow(), c.width, c.height);
        Picture drawn = window.frame();
        for (int tries = 0; tries < 200 && (drawn.width != c.width || drawn.height != c.height); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            drawn = window.frame();
        }
        ASSERT_EQ(drawn.width, c.width) << "the window did not take its new size";
        ASSERT_EQ(drawn.height, c.height);
        renderer.present();
        // The frame went out on the renderer's own connection: give the server a moment to
        // have it before this one reads.
        Picture shown;
        int differing = -1;
        for (int tries = 0; tries < 200 && differing != 0; ++tries) {
            if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            shown = reader.read(c.width, c.height);
            differing = differingPixels(drawn, shown);
        }
        EXPECT_EQ(differing, 0) << "at scale " << c.scale << " and " << c.width << "x" << c.height << ", "
                                << differing << " of " << c.width * c.height
                                << " pixels shown differ from the picture drawn";
        if (differing != 0 && std::getenv("TOPPLE_KEEP_PICTURES")) {
            drawn.writePng("shown-window-drawn.png");
            shown.writePng("shown-window-shown.png");
        }
    }
}
