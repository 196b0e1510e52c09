// SDL window, GL context and ImGui set-up and the measured frame loop.
#include "platform/window/WindowRunner.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <string>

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
}  // namespace

struct WindowRunner::Impl {
    std::shared_ptr<detail::WindowHandle> handle = std::make_shared<detail::WindowHandle>();
    bool videoUp = false;
    bool closed = false;
    bool fullscreen = false;
    int width = 0, height = 0;
    int windowedWidth = 0, windowedHeight = 0;  // to return to from full screen
    Clock::time_point lastFrame{};
    bool hasLastFrame = false;

    GLRenderer* renderer() const { return handle->renderer; }

    void updateSize() {
        SDL_GL_GetDrawableSize(handle->window, &width, &height);
        Screen::setSize(width, height);
        if (renderer()) renderer()->resize(width, height);
    }

    void pump(Application& app) {
        WindowEvents events;
        events.height = [this] { return height; };
        events.overlayVisible = [this] { return renderer() && renderer()->overlayVisible(); };
        events.closed = [this] { closed = true; };
        events.resized = [this] { updateSize(); };
        events.toggleFullscreen = [this] { setFullscreen(!fullscreen); };
        events.toggleOverlay = [this] {
            if (renderer()) renderer()->setOverlayVisible(!renderer()->overlayVisible());
        };
        EventPump::pump(app.system<InputSystem>(), handle->imgui, events);
    }

    void setFullscreen(bool on) {
        if (!handle->window) return;
        if (on && !fullscreen) SDL_GetWindowSize(handle->window, &windowedWidth, &windowedHeight);
        if (SDL_SetWindowFullscreen(handle->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::error(std::string("window: cannot switch full screen: ") + SDL_GetError());
            return;
        }
        // Without a window manager nothing puts the old size back.
        if (!on && fullscreen && windowedWidth > 0)
            SDL_SetWindowSize(handle->window, windowedWidth, windowedHeight);
        fullscreen = on;
        updateSize();
    }

    void close() {
        const detail::ForeignAllocations driver;  // the GL driver's and SDL's own
        if (renderer()) renderer()->releaseGl();
        if (handle->imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
            handle->imgui = false;
            detail::setGuiTextMeasure(nullptr);
        }
        if (handle->context) SDL_GL_DeleteContext(handle->context);
        handle->context = nullptr;
        if (handle->window) SDL_DestroyWindow(handle->window);
        handle->window = nullptr;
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

bool WindowRunner::open(Application& app, const WindowConfig& config) {
    if (isOpen()) return true;
    const detail::ForeignAllocations driver;  // the GL driver's and SDL's own
    const bool display = displayAvailable();
    if (config.visible && !display) {
        Log::info("window: no display (DISPLAY and WAYLAND_DISPLAY are unset), running headless");
        return false;
    }
    leaveCoresToTheEngine();
    // A hidden window for pictures needs no display: SDL draws offscreen through EGL.
    if (!display) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    const bool videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!display) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a later window may have a display
    if (!videoOk) {
        Log::info(std::string("window: cannot open the display (") + SDL_GetError() + "), running headless");
        return false;
    }
    impl_->videoUp = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
    flags |= config.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto& h = *impl_->handle;
    h.window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, config.width), std::max(1, config.height), flags);
    if (!h.window) {
        Log::info(std::string("window: cannot create the window (") + SDL_GetError() + "), running headless");
        impl_->close();
        return false;
    }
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

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the overlay keeps no files
    ImGui::StyleColorsDark();
    detail::loadInterfaceFonts();
    io.Fonts->Build();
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
    const std::string presentation = renderer->presentation();
    app.addSystem(std::move(renderer));
    impl_->closed = false;
    impl_->hasLastFrame = false;
    const char* rasterisers = software ? std::getenv("LP_NUM_THREADS") : nullptr;
    Log::info("window: " + std::to_string(impl_->width) + "x" + std::to_string(impl_->height) + ", OpenGL " +
              version + " on " + rendererName +
              (samples > 1 ? ", " + std::to_string(samples) + "x multisampling" : "") +
              (rasterisers ? std::string(", ") + rasterisers + " rasteriser threads" : "") + ", " +
              presentation);
    return true;
}

bool WindowRunner::isOpen() const {
    return impl_->handle->window != nullptr;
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
void WindowRunner::setFullscreen(bool on) {
    impl_->setFullscreen(on);
}
void WindowRunner::close() {
    impl_->close();
}

}  // namespace platform
