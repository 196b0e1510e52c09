// The home screen in a real window under Xvfb, which runs no window manager: F11 makes the X
// window itself cover the screen, and a window resized from outside is laid out for its new size
// in the very frame that hears of it, picture, screen size and controls alike.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Rect.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/WindowRunner.h"
#include "scenes/GameRuntime.h"
#include "support/ScratchDir.h"

// Last: Xlib's macros (Bool, None, Status) would otherwise reach into the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

using namespace platform;

namespace {

// The process's one SDL window as the X server has it, through a connection of the test's own.
class XWindow {
  public:
    ~XWindow() {
        if (display_) XCloseDisplay(display_);
    }
    bool open() {
        for (Uint32 id = 1; id < 64 && !sdl_; ++id) sdl_ = SDL_GetWindowFromID(id);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!sdl_ || !SDL_GetWindowWMInfo(sdl_, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        display_ = XOpenDisplay(nullptr);
        window_ = info.info.x11.window;
        return display_ != nullptr;
    }
    Rect geometry() const {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, window_, &a);
        return {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.width),
                static_cast<float>(a.height)};
    }
    Rect screen() const {
        return {0, 0, static_cast<float>(DisplayWidth(display_, DefaultScreen(display_))),
                static_cast<float>(DisplayHeight(display_, DefaultScreen(display_)))};
    }
    // As a user's drag or a window manager would: the server resizes the window.
    void resize(int width, int height) {
        XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display_, False);
    }

  private:
    Display* display_ = nullptr;
    ::Window window_ = 0;
    SDL_Window* sdl_ = nullptr;
};

// Waits until SDL has the window's new size queued, without taking the event: the next frame
// is the one that hears of it.
bool sizeEventQueued() {
    for (int tries = 0; tries < 200; ++tries) {
        SDL_PumpEvents();
        SDL_Event events[32];
        const int n = SDL_PeepEvents(events, 32, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
            if (events[i].window.event == SDL_WINDOWEVENT_SIZE_CHANGED) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void pushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

class WindowSizeWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        topple::RunOptions options;
        options.dataDir = dir.path();
        options.seed = 1;
        options.scene = "HomeSene";
        runtime = std::make_unique<topple::GameRuntime>(options);
        ASSERT_TRUE(runtime->start());
        WindowConfig config;
        config.vsync = false;
        if (!runner.open(runtime->app(), config)) GTEST_SKIP() << "no display could be opened for a window";
        if (!x.open()) GTEST_SKIP() << "the window is not on an X11 display";
        frame();
    }
    Picture frame() {
        runner.frame(runtime->app(), true);
        return runner.lastFrame();
    }
    // Where each active control lies now, by name.
    std::map<std::string, Rect> controls() {
        std::map<std::string, Rect> at;
        for (const Button* b : runtime->app().activeScene().findObjectsOfType<Button>())
            if (b->gameObject().activeInHierarchy())
                at[b->gameObject().name()] = b->gameObject().getComponent<RectTransform>()->screenRect();
        return at;
    }
    // The frame just run is laid out for a width x height screen: the screen reports it, the
    // picture has it, the root canvas covers it above the banner, and the controls lie where the frames after
    // it keep them (and, where asked, inside the window).
    void expectLaidOutFor(const Picture& picture, int width, int height, const char* when, bool inside) {
        EXPECT_EQ(platform::Screen::width(), width) << when;
        EXPECT_EQ(platform::Screen::height(), height) << when;
        EXPECT_EQ(picture.width, width) << when;
        EXPECT_EQ(picture.height, height) << when;
        const GameObject* canvas = runtime->app().activeScene().find("Canvas");
        ASSERT_NE(canvas, nullptr);
        const Rect root = canvas->getComponent<RectTransform>()->screenRect();
        // All of it above the banner's room, which is kept from the banner's request on.
        EXPECT_NEAR(root.width, width, 0.01) << when;
        EXPECT_NEAR(root.y, platform::Canvas::bottomInset(), 0.01) << when;
        EXPECT_NEAR(root.y + root.height, height, 0.01) << when;
        const auto now = controls();
        EXPECT_GT(now.size(), 3u) << when;
        if (inside) {
            for (const auto& [name, r] : now) {
                EXPECT_GE(r.x, 0) << when << ": " << name;
                EXPECT_GE(r.y, 0) << when << ": " << name;
                EXPECT_LE(r.x + r.width, static_cast<float>(width) + 0.01f) << when << ": " << name;
                EXPECT_LE(r.y + r.height, static_cast<float>(height) + 0.01f) << when << ": " << name;
            }
        }
        for (int i = 0; i < 3; ++i) frame();
        for (const auto& [name, r] : controls()) {
            if (!now.count(name)) continue;  // shown since (the signed-in controls)
            const Rect was = now.at(name);
            EXPECT_TRUE(was.x == r.x && was.y == r.y && was.width == r.width && was.height == r.height)
                << when << ": " << name << " moved in the frames after";
        }
    }

    topple::testing::ScratchDir dir;
    std::unique_ptr<topple::GameRuntime> runtime;
    WindowRunner runner;
    XWindow x;
};

}  // namespace

TEST_F(WindowSizeWindowTest, F11WithoutAWindowManagerCoversTheScreenAndComesBack) {
    const Rect before = x.geometry();
    ASSERT_EQ(before.width, 600);
    ASSERT_EQ(before.height, 1000);
    const Rect screen = x.screen();
    const int w = static_cast<int>(screen.width), h = static_cast<int>(screen.height);

    pushKey(SDLK_F11);
    expectLaidOutFor(frame(), w, h, "full screen", true);
    EXPECT_TRUE(runner.fullscreen());
    const Rect covered = x.geometry();
    EXPECT_EQ(covered.x, 0);
    EXPECT_EQ(covered.y, 0);
    EXPECT_EQ(covered.width, screen.width) << "the X window itself must cover the screen";
    EXPECT_EQ(covered.height, screen.height);
    EXPECT_EQ(runner.windowedWidth(), 600) << "the size to come back to";
    EXPECT_EQ(runner.windowedHeight(), 1000);

    pushKey(SDLK_F11);
    expectLaidOutFor(frame(), 600, 1000, "back from full screen", true);
    EXPECT_FALSE(runner.fullscreen());
    const Rect back = x.geometry();
    EXPECT_EQ(back.width, 600);
    EXPECT_EQ(back.height, 1000);
}

TEST_F(WindowSizeWindowTest, AResizedWindowIsLaidOutAnewInTheFrameThatHearsOfIt) {
    expectLaidOutFor(frame(), 600, 1000, "as opened", true);
    x.resize(1280, 720);
    ASSERT_TRUE(sizeEventQueued()) << "SDL never heard of the new size";
    expectLaidOutFor(frame(), 1280, 720, "the first frame after the resize", false);
    x.resize(600, 1000);
    ASSERT_TRUE(sizeEventQueued());
    expectLaidOutFor(frame(), 600, 1000, "the first frame after the way back", true);
}
