// The OpenGL 3.3 renderer of window runs: lit, shadowed meshes in instanced batches, particles,
// lines, the sky, the interface (through Dear ImGui draw lists) and the developer overlay. It
// draws on a thread of its own, which holds the GL context from construction to releaseGl().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace detail {
struct WindowHandle;
}

class GLRenderer : public Renderer {
  public:
    struct Stats {
        int drawCalls = 0;
        int instances = 0;                    // meshes and particles drawn this frame
        int hullMeshes = 0;                   // distinct convex hull meshes on the GPU
        int backdropDraws = 0;                // 1 when the cached backdrop was redrawn this frame
        double frameMs = 0;                   // whole frame, as the window measured it
        double renderMs = 0;                  // the GL thread's time on the last drawn frame
        double simulationMs = 0;              // the rest of the engine's frame: input, physics, updates
        float resolutionScale = 1;            // of the 3D pass, against the window's resolution
        int sceneWidth = 0, sceneHeight = 0;  // the 3D pass's pixels
        long frame = 0;                       // the engine frame it was gathered in
        int scaleChanged = 0;                 // 1 when the 3D pass changed its size this frame
    };
    // A line in world space for the developer overlay (collider outlines).
    struct DebugLine {
        Vector3 a, b;
        Vector4 colour;
    };

    // Needs the window's GL context current on the calling thread, and takes it over for its
    // own thread; ok() tells whether the shaders were built.
    GLRenderer(std::shared_ptr<detail::WindowHandle> window, int width, int height, int samples);
    ~GLRenderer() override;
    bool ok() const;
    // How drawn frames reach the window (a thread's swap, X, the drawing thread), in words.
    std::string presentation() const;

    bool draws() const override { return true; }
    Picture lastFrame() const override;
    void render() override;
    void endFrame() override;

    // Whether frames are drawn at all (headless screenshot runs draw only the last one).
    void setDrawing(bool on);
    bool drawing() const;
    // On: a frame that would draw exactly what the window shows (the same view, meshes, lines
    // and interface, bit for bit) is not drawn, and the window keeps its picture. Off (the
    // default): every frame is drawn.
    void setDrawingOnlyChanges(bool on);
    // The next frame is drawn whatever it holds (the window lost its picture: uncovered, resized).
    void redraw();
    // Frames handed to the GL thread to draw so far.
    long framesDrawn() const;
    // The window's drawable size changed.
    void resize(int width, int height);
    // Waits until the last drawn frame is shown in the window. A drawn frame is shown by a
    // thread of the renderer's while the next one is drawn; call this when no frame follows.
    void present();
    // Frees every GL object while the context still exists and ends the GL thread, leaving the
    // context current on the calling thread; the renderer draws nothing after.
    void releaseGl();

    // Dynamic resolution: while frames run over their budget the 3D pass draws at a lower
    // resolution, scaled up under the interface, which stays at the window's; it climbs back
    // when there is room. Off by default; the game's window turns it on.
    void setDynamicResolution(bool on);
    // Fixes the 3D pass's scale (0 < scale <= 1) whatever the frame times; 0 leaves it to
    // dynamic resolution.
    void setResolutionScale(float scale);
    // The 3D pass's scale chosen for the frame gathered last (does not wait for the GL thread).
    float resolutionScale() const;

    void setOverlayVisible(bool on);
    bool overlayVisible() const;
    // Extra lines of the overlay's stats section, and the source of its physics outlines
    // (collider outlines unless replaced).
    void addOverlayStat(std::function<std::string()> line);
    void setDebugLineSource(std::function<void(std::vector<DebugLine>&)> source);

    void setFrameTimes(double frameMs, double engineFrameMs);
    // The figures of the last drawn frame (waits for the GL thread to finish it).
    const Stats& stats() const;
    // Called on the GL thread with the figures of every frame it has drawn, as it finishes it
    // (benchmarks follow frame by frame what the drawing did without waiting for it).
    void setDrawObserver(std::function<void(const Stats&)> observer);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
