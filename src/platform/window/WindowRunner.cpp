// SDL window, GL context and ImGui set-up and the measured frame loop.
#include "platform/window/WindowRunner.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <dlfcn.h>
#include <link.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/detail/ForeignAllocations.h"
#include "platform/input/InputSystem.h"
#include "platform/render/GLRenderer.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/GuiCommands.h"
#include "platform/render/detail/Interface.h"
#include "platform/render/detail/WindowHandle.h"
#include "platform/window/EventPump.h"
#include "platform/window/WindowControl.h"
#include "platform/window/WindowFit.h"
#include "platform/window/detail/X11Placement.h"

namespace platform {
namespace {
using Clock = std::chrono::steady_clock;

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Mesa's software rasteriser starts a thread for every core the process may run on. Beside them
// the engine keeps three threads busy: the game loop, the GL thread that feeds the rasteriser and
// the presenter, which reads each frame in turn with the GL thread. With every core rasterising,
// the woken GL thread waited about a millisecond for a core, every frame (measured on 8 and 15
// cores; 50 us with two cores left), and with two left it waited as long for the presenter to
// be done reading (0.26 ms with three left). With fewer than six cores the rasteriser is what
// the frame waits for, so it keeps them all. It reads the number when the first window's display
// is set up; a value the player set stands, and GPU drivers never read it.
void leaveCoresToTheEngine() {
    if (std::getenv("LP_NUM_THREADS")) return;
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0 || CPU_COUNT(&cores) < 6) return;
    ::setenv("LP_NUM_THREADS", std::to_string(CPU_COUNT(&cores) - 3).c_str(), 0);
}

// Mesa's GLX library and its one driver file (every *_dri.so of Mesa is the same file, the
// software rasteriser's included), opened as GLVND and Mesa's loader open them, so that their
// own opening later only counts a reference. Both stay loaded: the window's context uses them.
void loadMesaDriver() {
    void* glx = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!glx) return;
    std::string folder;
    if (const char* paths = std::getenv("LIBGL_DRIVERS_PATH"); paths && *paths) {
        folder = paths;
        folder = folder.substr(0, folder.find(':'));
    } else {
        char origin[4096] = {};
        if (dlinfo(glx, RTLD_DI_ORIGIN, origin) != 0) return;
        folder = std::string(origin) + "/dri";
    }
    dlopen((folder + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
}

// Where a window is coming, the driver is loading; joined as the window opens, or when the
// program ends.
std::jthread driverLoading;

// The usable area of the display the window opens on (the first), without panels and docks.
WindowFit::Size usableArea() {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return {};
    return {r.w, r.h};
}
}  // namespace

struct WindowRunner::Impl {
    std::shared_ptr<detail::WindowHandle> handle = std::make_shared<detail::WindowHandle>();
    bool videoUp = false;
    bool padsUp = false;  // game controllers: each one plugged in is opened as it arrives
    bool closed = false;
    bool fullscreen = false;
    bool unmanaged = false;  // no window manager places the window: it does so itself
    int width = 0, height = 0;
    // Out of full screen, to return to; window units.
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
    Clock::time_point lastFrame{};
    bool hasLastFrame = false;
    Clock::duration period{};            // between frame starts under the cap; zero: no cap
    std::unique_ptr<ImFontAtlas> fonts;  // the interface's, shared with ImGui's context

    GLRenderer* renderer() const { return handle->renderer; }

    // The drawable's size goes to the engine's Screen at once, so the frame that follows lays
    // its scene out for it.
    void updateSize() {
        SDL_GL_GetDrawableSize(handle->window, &width, &height);
        Screen::setSize(width, height);
        if (renderer()) renderer()->resize(width, height);
    }

    // Drawable pixels over window units (pointer events come in window units).
    float pixelRatio() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(handle->window, &w, &h);
        return w > 0 && width > 0 ? static_cast<float>(width) / static_cast<float>(w) : 1.0f;
    }

    void rememberWindowed() {
        SDL_GetWindowPosition(handle->window, &windowedX, &windowedY);
        SDL_GetWindowSize(handle->window, &windowedWidth, &windowedHeight);
    }

    // Where no window manager acts on full screen, the window covers its display itself.
    void coverDisplay() {
        SDL_Rect b{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(handle->window)), &b) == 0)
            detail::X11Placement::place(handle->window, b.x, b.y, b.w, b.h);
    }

    void pump(Application& app) {
        WindowEvents events;
        events.height = [this] { return height; };
        events.overlayVisible = [this] { return renderer() && renderer()->overlayVisible(); };
        events.pixelRatio = [this] { return pixelRatio(); };
        events.closed = [this] { closed = true; };
        events.resized = [this] { updateSize(); };
        events.exposed = [this] {
            if (renderer()) renderer()->redraw();
        };
        events.toggleFullscreen = [this] {
            setFullscreen(!fullscreen);
            if (Application::exists()) WindowControl::current().fullscreenChanged(fullscreen);
        };
        events.toggleOverlay = [this] {
            if (renderer()) renderer()->setOverlayVisible(!renderer()->overlayVisible());
        };
        EventPump::pump(app.system<InputSystem>(), handle->imgui, events);
    }

    // -1: the display's refresh rate (60 where it is unknown); 0: no cap.
    int setFrameCap(int fps) {
        if (fps < 0) {
            SDL_DisplayMode mode{};
            const int index = std::max(0, SDL_GetWindowDisplayIndex(handle->window));
            fps = SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                        : 60;
        }
        period = fps > 0
                     ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps))
                     : Clock::duration::zero();
        return fps;
    }

    void setFullscreen(bool on) {
        if (!handle->window || on == fullscreen) return;
        if (on) rememberWindowed();
        if (SDL_SetWindowFullscreen(handle->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::error(std::string("window: cannot switch full screen: ") + SDL_GetError());
            return;
        }
        // Without a window manager the window is told it fills the screen while the X window
        // keeps its size, and nothing puts the old size back: it moves itself.
        if (unmanaged && on) {
            coverDisplay();
        } else if (unmanaged && windowedWidth > 0) {
            detail::X11Placement::place(handle->window, windowedX, windowedY, windowedWidth, windowedHeight);
            SDL_SetWindowSize(handle->window, windowedWidth, windowedHeight);
        } else if (!on && windowedWidth > 0) {
            SDL_SetWindowSize(handle->window, windowedWidth, windowedHeight);
        }
        fullscreen = on;
        updateSize();
    }

    void close() {
        if (Application::exists()) WindowControl::current().detach();
        const detail::ForeignAllocations driver;  // the GL driver's and SDL's own
        if (renderer()) renderer()->releaseGl();
        if (handle->imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
            fonts.reset();
            handle->imgui = false;
            detail::setGuiTextMeasure(nullptr);
        }
        if (handle->context) SDL_GL_DeleteContext(handle->context);
        handle->context = nullptr;
        if (handle->window) SDL_DestroyWindow(handle->window);
        handle->window = nullptr;
        if (padsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        padsUp = false;
        if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoUp = false;
    }
};

WindowRunner::WindowRunner() : impl_(std::make_unique<Impl>()) {}
WindowRunner::~WindowRunner() {
    close();
}

bool WindowRunner::displayAvailable() {
    return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY");
}

void WindowRunner::loadDriverEarly() {
    if (!displayAvailable() || driverLoading.joinable()) return;
    // Before the thread starts: the environment is not to change while the driver's own set-up
    // may read it.
    leaveCoresToTheEngine();
    driverLoading = std::jthread([] {
        const detail::ForeignAllocations driver;
        loadMesaDriver();
    });
}

bool WindowRunner::open(Application& app, const WindowConfig& config) {
    if (isOpen()) return true;
    const detail::ForeignAllocations driver;  // the GL driver's and SDL's own
    const bool display = displayAvailable();
    if (config.visible && !display) {
        Log::info("window: no display (DISPLAY and WAYLAND_DISPLAY are unset), running headless");
        return false;
    }
    leaveCoresToTheEngine();
    // The driver loading early has had the run's assembly to do it in (about as long); it is
    // done before SDL loads its own libraries, so the two never open libraries at once.
    if (driverLoading.joinable()) driverLoading.join();
    // The interface's glyphs are rasterised on a thread of their own while SDL connects to the
    // display and loads the GL driver, which take longer; the window waits for them only once it
    // makes its ImGui context. Every return below joins the thread before the atlas goes.
    auto fonts = std::make_unique<ImFontAtlas>();
    std::jthread baking([atlas = fonts.get()] {
        detail::loadInterfaceFonts(*atlas);
        atlas->Build();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        atlas->GetTexDataAsRGBA32(&pixels, &w, &h);  // the form the GL backend uploads, kept by the atlas
    });
    // A hidden window for pictures needs no display: SDL draws offscreen through EGL.
    if (!display) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const bool videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!display) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a later window may have a display
    if (!videoOk) {
        Log::info(std::string("window: cannot open the display (") + SDL_GetError() + "), running headless");
        return false;
    }
    impl_->videoUp = true;
    // Without controller support the keyboard and the pointer still play.
    impl_->padsUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!impl_->padsUp) Log::info(std::string("window: no game controllers (") + SDL_GetError() + ")");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto& h = *impl_->handle;
    WindowFit::Size size{std::max(1, config.width), std::max(1, config.height)};
    // The window manager's frame is not known before there is a window: a title bar is
    // assumed, and measured once the window shows.
    if (config.fitDisplay) size = WindowFit::fit(size, usableArea(), WindowFit::assumedFrame);
    h.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                size.width, size.height, flags);
    if (!h.window) {
        Log::info(std::string("window: cannot create the window (") + SDL_GetError() + "), running headless");
        impl_->close();
        return false;
    }
    impl_->unmanaged = config.visible && detail::X11Placement::unmanaged(h.window);
    if (config.fitDisplay) {
        // The frame as it is: none without a window manager, else as the manager says. SDL
        // answers zeros while the manager has not yet said (it sets the extents as it frames
        // the window): the assumed title bar stands then.
        WindowFit::Frame frame{};
        if (!impl_->unmanaged &&
            (SDL_GetWindowBordersSize(h.window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
             frame.top <= 0))
            frame = WindowFit::assumedFrame;
        const WindowFit::Size fitted =
            WindowFit::fit({std::max(1, config.width), std::max(1, config.height)}, usableArea(), frame);
        if (!(fitted == size) && !config.fullscreen) {
            SDL_SetWindowSize(h.window, fitted.width, fitted.height);
            SDL_SetWindowPosition(h.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    impl_->windowedWidth = config.fullscreen ? size.width : 0;
    impl_->windowedHeight = config.fullscreen ? size.height : 0;
    impl_->windowedX = impl_->windowedY = 0;
    if (config.fullscreen && impl_->unmanaged) impl_->coverDisplay();
    h.context = SDL_GL_CreateContext(h.window);
    if (!h.context) {
        Log::info(std::string("window: no OpenGL 3.3 core context (") + SDL_GetError() +
                  "), running headless");
        impl_->close();
        return false;
    }
    SDL_GL_MakeCurrent(h.window, h.context);
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);  // refused under Xvfb, which is harmless
    impl_->fullscreen = config.fullscreen;
    // Without vsync (Xvfb, or frames shown through X) nothing else holds the rate; with it the
    // cap at the same rate costs nothing.
    const int fps = impl_->setFrameCap(config.fps);

    IMGUI_CHECKVERSION();
    baking.join();
    impl_->fonts = std::move(fonts);
    ImGui::CreateContext(impl_->fonts.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the overlay keeps no files
    ImGui::StyleColorsDark();
    io.FontDefault = detail::fontFor(0);  // the smallest size baked
    ImGui_ImplSDL2_InitForOpenGL(h.window, h.context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    h.imgui = true;
    detail::setGuiTextMeasure([](std::string_view text, float size) {
        const std::string s(text);
        const ImVec2 v = detail::fontFor(size)->CalcTextSizeA(size, 1e9f, 0, s.c_str());
        return Vector2(v.x, v.y);
    });

    SDL_GL_GetDrawableSize(h.window, &impl_->width, &impl_->height);
    Screen::setSize(impl_->width, impl_->height);
    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string rendererName = glRenderer ? glRenderer : "";
    const bool software = rendererName.find("llvmpipe") != std::string::npos ||
                          rendererName.find("softpipe") != std::string::npos ||
                          rendererName.find("Software") != std::string::npos;
    const int samples = config.samples >= 0 ? config.samples : (software ? 0 : 4);
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string version = versionText ? versionText : "?";
    // From here on the renderer's own thread holds the context.
    auto renderer = std::make_unique<GLRenderer>(impl_->handle, impl_->width, impl_->height, samples);
    if (!renderer->ok()) {
        Log::info("window: the renderer could not start, running headless");
        renderer.reset();
        impl_->close();
        return false;
    }
    renderer->setDynamicResolution(config.dynamicResolution);
    renderer->setDrawingOnlyChanges(config.drawOnlyChanges);
    const std::string presentation = renderer->presentation();
    app.addSystem(std::move(renderer));
    impl_->closed = false;
    impl_->hasLastFrame = false;
    // The game's settings reach the window through the run's control while it is open.
    Impl* impl = impl_.get();
    if (Application::exists())
        WindowControl::current().attach(
            [impl](bool on) { impl->setFullscreen(on); },
            [impl](int cap) {
                const int fps = impl->setFrameCap(cap);
                Log::info("window: " + (fps > 0 ? "at most " + std::to_string(fps) + " frames a second"
                                                : std::string("no frame cap")));
            });
    const char* rasterisers = software ? std::getenv("LP_NUM_THREADS") : nullptr;
    Log::info("window: " + std::to_string(impl_->width) + "x" + std::to_string(impl_->height) + ", OpenGL " +
              version + " on " + rendererName +
              (samples > 1 ? ", " + std::to_string(samples) + "x multisampling" : "") +
              (rasterisers ? std::string(", ") + rasterisers + " rasteriser threads" : "") + ", " +
              presentation + ", " +
              (impl_->period.count() > 0 ? "at most " + std::to_string(fps) + " frames a second"
                                         : std::string("no frame cap")) +
              (config.drawOnlyChanges ? ", drawn when the picture changes" : ""));
    return true;
}

bool WindowRunner::isOpen() const {
    return impl_->handle->window != nullptr;
}

bool WindowRunner::closedByPlayer() const {
    return impl_->closed;
}

bool WindowRunner::frame(Application& app, bool fixedFrameTime) {
    if (!isOpen() || impl_->closed) return false;
    const auto now = Clock::now();
    float seconds = app.config().headlessFrameSeconds;
    if (!fixedFrameTime && impl_->hasLastFrame)
        seconds = std::chrono::duration<float>(now - impl_->lastFrame).count();
    return frameOf(app, seconds);
}

bool WindowRunner::idle(Application& app) {
    if (!isOpen() || impl_->closed) return false;
    impl_->pump(app);
    if (impl_->closed) Log::info("window: closed");
    return !impl_->closed;
}

void WindowRunner::setTitle(const std::string& title) {
    if (isOpen()) SDL_SetWindowTitle(impl_->handle->window, title.c_str());
}

bool WindowRunner::frameOf(Application& app, float seconds) {
    if (!isOpen() || impl_->closed) return false;
    const auto now = Clock::now();
    impl_->lastFrame = now;
    impl_->hasLastFrame = true;

    impl_->pump(app);
    if (impl_->closed) {
        Log::info("window: closed");
        return false;
    }
    const auto engineStart = Clock::now();
    app.runFrame(seconds);
    const double engineMs = std::chrono::duration<double, std::milli>(Clock::now() - engineStart).count();
    if (GLRenderer* r = renderer()) {
        r->setFrameTimes(std::chrono::duration<double, std::milli>(Clock::now() - now).count(), engineMs);
    }
    return !app.quitRequested();
}

void WindowRunner::run(Application& app, const RunLimits& limits) {
    const bool limited = limits.frames > 0 || limits.seconds > 0;
    const bool lastOnly = limits.drawLastOnly && limited;
    GLRenderer* r = renderer();
    const double start = app.timeState().unscaledTime;
    for (int i = 0;; ++i) {
        if (limits.frames > 0 && i >= limits.frames) break;
        const double elapsed = app.timeState().unscaledTime - start;
        if (limits.seconds > 0 && elapsed >= limits.seconds - 1e-9) break;
        if (lastOnly && r) {
            // The last frame is the one that reaches the limit.
            const bool lastByFrames = limits.frames > 0 && i == limits.frames - 1;
            const bool lastBySeconds =
                limits.seconds > 0 && elapsed + app.config().headlessFrameSeconds >= limits.seconds - 1e-9;
            r->setDrawing(lastByFrames || lastBySeconds);
        }
        // Fixed frames repeat a headless run, as fast as they go; measured frames keep the cap.
        if (!limits.fixedFrameTime) waitForNextFrame();
        if (!frame(app, limits.fixedFrameTime)) break;
    }
    if (r) {
        r->present();
        r->setDrawing(true);
    }
}

Picture WindowRunner::lastFrame() const {
    return renderer() ? renderer()->lastFrame() : Picture{};
}

bool WindowRunner::screenshot(const std::filesystem::path& path) const {
    if (!renderer()) {
        Log::error("screenshot: no window is open, " + path.string() + " not written");
        return false;
    }
    return renderer()->screenshot(path);
}

GLRenderer* WindowRunner::renderer() const {
    return impl_->renderer();
}
int WindowRunner::width() const {
    return impl_->width;
}
int WindowRunner::height() const {
    return impl_->height;
}

float WindowRunner::displayScale() const {
    if (!isOpen()) return 1;
    const float ratio = impl_->pixelRatio();
    float scale = ratio;
    // X11 scales nothing itself: the display's dots per inch (the desktop's setting where one
    // is made) say how large a pixel is.
    float dpi = 0;
    const int index = std::max(0, SDL_GetWindowDisplayIndex(impl_->handle->window));
    if (ratio < 1.01f && SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) == 0 && dpi > 0)
        scale = dpi / 96.0f;
    return std::clamp(std::round(scale * 4.0f) / 4.0f, 1.0f, 4.0f);
}

double WindowRunner::frameCap() const {
    const double seconds = std::chrono::duration<double>(impl_->period).count();
    return seconds > 0 ? 1.0 / seconds : 0.0;
}

void WindowRunner::waitForNextFrame() {
    if (!impl_->hasLastFrame || impl_->period.count() <= 0) return;
    // Measured from the last frame's start, so a frame that took long is not made up for.
    const auto next = impl_->lastFrame + impl_->period;
    if (Clock::now() < next) std::this_thread::sleep_until(next);
}

void WindowRunner::setFullscreen(bool on) {
    impl_->setFullscreen(on);
}
bool WindowRunner::fullscreen() const {
    return impl_->fullscreen;
}
int WindowRunner::windowedWidth() const {
    if (impl_->fullscreen || !isOpen()) return impl_->windowedWidth;
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->handle->window, &w, &h);
    return w;
}
int WindowRunner::windowedHeight() const {
    if (impl_->fullscreen || !isOpen()) return impl_->windowedHeight;
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->handle->window, &w, &h);
    return h;
}
void WindowRunner::close() {
    impl_->close();
}

}  // namespace platform
