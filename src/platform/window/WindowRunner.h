// The game's window: an SDL2 window with an OpenGL 3.3 core context that feeds SDL events to
// the input system and runs the same frame as headless runs, drawn by the GL renderer.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Picture.h"

namespace platform {

class Application;
class GLRenderer;

struct WindowConfig {
    int width = 600;
    int height = 1000;
    bool fullscreen = false;
    // The window opens at the largest size of width x height's shape, up to that size, that
    // fits the display's usable area with the window manager's frame (a title bar under the
    // screen's edge cannot be dragged back).
    bool fitDisplay = false;
    // False: a hidden window (or SDL's offscreen driver without a display) for pictures of
    // headless runs.
    bool visible = true;
    bool vsync = true;
    // Frames a second at most, in run() with measured frames: -1, the display's refresh rate
    // (60 where it is unknown); 0, as many as the machine draws (benchmarks).
    int fps = -1;
    // Only frames that differ from the picture shown are drawn (GLRenderer::setDrawingOnlyChanges):
    // a screen where nothing moves costs its engine frames only. The game's own window turns it
    // on; tests draw every frame.
    bool drawOnlyChanges = false;
    // Multisampling of the 3D scene; 0 or 1 turns it off. -1: 4 on a graphics card, none on
    // a software renderer (Mesa's llvmpipe), where it would cost more than it shows.
    int samples = -1;
    // The 3D pass draws at a lower resolution while frames run over their budget (the
    // interface stays sharp). Off by default, so pictures of test runs do not depend on the
    // machine's speed; the game's own window turns it on.
    bool dynamicResolution = false;
    std::string title = "Topple";
};

struct RunLimits {
    int frames = 0;      // 0: no limit
    double seconds = 0;  // of real time; 0: no limit
    // Frames last the application's fixed headless length instead of the measured time, so a
    // run with a picture repeats a headless run exactly.
    bool fixedFrameTime = false;
    // Draw only the last frame (the limits must be set); earlier frames only simulate.
    bool drawLastOnly = false;
};

class WindowRunner {
  public:
    WindowRunner();
    ~WindowRunner();
    WindowRunner(const WindowRunner&) = delete;
    WindowRunner& operator=(const WindowRunner&) = delete;

    // Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
    static bool displayAvailable();
    // Starts loading Mesa's GL driver on a thread of its own, where a display is there to open a
    // window on: the window opened soon after (which waits for it) then finds it loaded (the driver is a
    // quarter of a cold start). Elsewhere, or where Mesa is not installed, it does nothing.
    static void loadDriverEarly();

    // Opens the window and its context and adds the GL renderer to app (add the input and
    // interface systems first). False, with one line saying why, when it cannot: the caller
    // then runs headless.
    bool open(Application& app, const WindowConfig& config = {});
    bool isOpen() const;
    // The player closed the window (its close control, or the desktop's), which ends the run.
    bool closedByPlayer() const;

    // One frame: window events to the input feed, app.runFrame with the measured time (or
    // the given one), then the picture shown. False once the window was closed or the
    // application asked to quit.
    bool frame(Application& app, bool fixedFrameTime = false);
    // One frame of exactly `seconds` of real time (a replay's recorded frame), then shown.
    bool frameOf(Application& app, float seconds);
    // Window events only: the application does not advance and the picture stays (a paused
    // replay). False once the window was closed.
    bool idle(Application& app);
    void setTitle(const std::string& title);
    // Frames until the window closes, the application quits or a limit is reached.
    void run(Application& app, const RunLimits& limits = {});

    // The last drawn frame, interface included; empty when none was drawn.
    Picture lastFrame() const;
    // Writes the last frame as a PNG; false, with one error line, when it cannot.
    bool screenshot(const std::filesystem::path& path) const;
    GLRenderer* renderer() const;
    // Drawable size in pixels.
    int width() const;
    int height() const;
    // How many pixels the display gives a point of the interface: what the window system
    // scales by (drawable pixels over window units), else the display's dots per inch over 96,
    // in quarters, from 1 to 4. 1 with no window.
    float displayScale() const;
    // The cap run() keeps, in frames a second; 0: none.
    double frameCap() const;
    // Sleeps until the cap lets the next frame start (at once without a cap).
    void waitForNextFrame();

    void setFullscreen(bool on);
    bool fullscreen() const;
    // The window's size out of full screen (its size now when it is not full screen), in window
    // units: what a later run opens at.
    int windowedWidth() const;
    int windowedHeight() const;
    // Releases the renderer's GL objects, the context and the window.
    void close();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
