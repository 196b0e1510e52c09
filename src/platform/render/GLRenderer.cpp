// OpenGL drawing of a frame: it gathers on the engine's thread and draws on its own, pass by
// pass (shadow map, cached backdrop, lit meshes, lines, interface), into a picture the presenter
// then shows. The passes live in render/detail, one part per job.
#include "platform/render/GLRenderer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/detail/BackdropCache.h"
#include "platform/render/detail/CameraView.h"
#include "platform/render/detail/ColliderOutlines.h"
#include "platform/render/detail/DynamicResolution.h"
#include "platform/render/detail/FrameTargets.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/GlThread.h"
#include "platform/render/detail/GuiCommands.h"
#include "platform/render/detail/Interface.h"
#include "platform/render/detail/InterfacePass.h"
#include "platform/render/detail/LinePass.h"
#include "platform/render/detail/MeshBatches.h"
#include "platform/render/detail/Presenter.h"
#include "platform/render/detail/Shaders.h"
#include "platform/render/detail/ShadowMap.h"
#include "platform/render/detail/WindowHandle.h"

namespace platform {
using namespace detail;

struct GLRenderer::Impl {
    std::shared_ptr<WindowHandle> handle;
    WindowHandle& window;
    int width, height, samples;
    bool ok = false;
    bool drawing = true;
    bool onlyChanges = false;
    bool mustDraw = true;  // nothing drawn yet, or the picture shown went
    long framesDrawn = 0;
    bool overlay = false;
    bool released = false;
    Stats stats;                           // of the frame drawn last, on the GL thread
    Stats shown;                           // the same as the engine's thread last saw it, for the overlay
    double frameMs = 0, simulationMs = 0;  // of the engine's frame, as the window measured it
    long frame = 0;
    std::vector<std::function<std::string()>> overlayStats;
    std::function<void(std::vector<DebugLine>&)> debugLines;
    std::function<void(const Stats&)> drawObserver;

    GLuint litProgram = 0;
    MeshBatches batches;
    ShadowMap shadow;
    BackdropCache backdrop;
    LinePass lines;
    FrameTargets targets;
    InterfacePass interface;
    DynamicResolution resolution;
    float fixedScale = 0;  // set by hand, over dynamic resolution

    // The view of a frame, gathered with its meshes, lines and interface.
    struct View {
        RenderSettings settings;
        CameraView camera;
        Matrix4 viewProj{1.0f}, lightViewProj{1.0f};
        float scale = 1;  // of the 3D pass
        long frame = 0;
        // Whether it draws the same picture as `other` (frames apart).
        bool drawsAs(const View& other) const {
            return settings == other.settings && camera == other.camera && viewProj == other.viewProj &&
                   lightViewProj == other.lightViewProj && scale == other.scale;
        }
    };
    FramePair<View> views;
    double renderMs = 0;  // of the engine's thread in render(), the wait for the GL thread included
    GlThread gl;
    Presenter presenter;

    Impl(std::shared_ptr<WindowHandle> h, int wd, int ht, int s)
        : handle(std::move(h)), window(*handle), width(wd), height(ht), samples(s), presenter(*handle) {}

    bool init() {
        litProgram = buildProgram("lit", shaders::litVertex, shaders::litFragment);
        if (!litProgram || !backdrop.init() || !lines.init()) return false;
        batches.init();
        return shadow.init() && makeTargets();
    }

    int sceneWidth = 1, sceneHeight = 1;  // of the targets the 3D pass draws into now

    // The 3D pass's pictures at this frame's scale; at the window's size it draws straight into
    // the frame's picture. A failure keeps the window's size.
    void sizeScenePass(float scale) {
        const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
        if (w == sceneWidth && h == sceneHeight) return;
        stats.scaleChanged = 1;
        if (!targets.setScaledSize(w, h)) {
            targets.setScaledSize(width, height);
            backdrop.setSize(width, height);
            sceneWidth = width, sceneHeight = height;
            return;
        }
        backdrop.setSize(w, h);
        sceneWidth = w, sceneHeight = h;
    }

    bool makeTargets() {
        width = std::max(1, width), height = std::max(1, height);
        const bool made = targets.make(width, height, samples) && backdrop.make(width, height);
        sceneWidth = width, sceneHeight = height;
        if (!made) backdrop.releaseTarget();
        if (made && resolution.enabled()) warmPending = true;
        return made;
    }

    // Where the scale follows the frame's time, the first frame below the window's resolution
    // would otherwise make the scaled picture and have a software driver compile the scale-up: a
    // hitch of about a tenth of a second on two cores, just as frames run late. Done once for
    // the pictures made, into a frame picture the next frame covers; not before the first frame
    // is shown, which it would delay as long (render() hands it to the GL thread after that).
    bool warmPending = false;
    void warmScaledPass() {
        const Target& frame = targets.next();
        presenter.waitUntilFree(frame.colour);
        if (!targets.setScaledSize(std::max(1, width / 2), std::max(1, height / 2))) return;
        scaleUp(frame, width / 2, height / 2);
        targets.setScaledSize(width, height);
    }

    void scaleUp(const Target& frame, int fromWidth, int fromHeight) {
        targets.extendScaledEdges();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.scaled().fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fbo);
        glBlitFramebuffer(0, 0, fromWidth, fromHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void destroy() {
        if (released) return;
        released = true;
        ok = false;
        releaseInterfaceTextures();
        batches.release();
        targets.release();
        backdrop.release();
        shadow.release();
        lines.release();
        if (litProgram) glDeleteProgram(litProgram);
    }

    // --- gathering ---------------------------------------------------------------------------

    // The scene's lists by type are kept between frames, so this walks only what draws.
    void gatherScene(const Scene& scene, const Vector3& eye, const Vector3& right, const Vector3& up) {
        const float shadowDistance = RenderSettings::current().shadowDistance;
        for (const MeshRenderer* mesh : scene.findObjectsOfType<MeshRenderer>())
            if (mesh->enabled()) batches.gatherMesh(*mesh, shadowDistance);
        for (const ParticleSystem* particles : scene.findObjectsOfType<ParticleSystem>())
            if (particles->enabled()) batches.gatherParticles(*particles);
        for (const LineRenderer* line : scene.findObjectsOfType<LineRenderer>())
            if (line->enabled()) lines.gatherLine(*line, eye, right, up);
    }

    // --- drawing -----------------------------------------------------------------------------

    void useLitProgram(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj,
                       const Matrix4& lightViewProj) {
        glUseProgram(litProgram);
        const auto loc = [&](const char* n) { return glGetUniformLocation(litProgram, n); };
        glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(loc("uLightViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
        glUniform3fv(loc("uEye"), 1, &camera.position[0]);
        const Vector3 towardsSun = -glm::normalize(s.sunDirection);
        glUniform3fv(loc("uSunDir"), 1, &towardsSun[0]);
        const Vector3 sun = s.sunColour * s.sunIntensity;
        glUniform3fv(loc("uSunColour"), 1, &sun[0]);
        // Ambient colours are given in sRGB; the shader lights in linear space.
        const Vector3 sky = glm::pow(s.ambientSky, Vector3(2.2f)) * s.ambientIntensity;
        const Vector3 ground = glm::pow(s.ambientGround, Vector3(2.2f)) * s.ambientIntensity;
        glUniform3fv(loc("uAmbientSky"), 1, &sky[0]);
        glUniform3fv(loc("uAmbientGround"), 1, &ground[0]);
        const Vector3 fog = glm::pow(BackdropCache::skyHorizon(s, camera), Vector3(2.2f));
        glUniform3fv(loc("uFogColour"), 1, &fog[0]);
        glUniform1f(loc("uFogStart"), s.fogStart);
        glUniform1f(loc("uFogDistance"), std::max(s.fogDistance, 1e-3f));
        glUniform1f(loc("uFogStrength"), s.fogStrength);
        glUniform1i(loc("uShadows"), s.shadows ? 1 : 0);
        glUniform1f(loc("uShadowShare"), shadow.drawnShare());
        glUniform1i(loc("uShadow"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadow.texture());
    }

    // On the engine's thread: everything of the frame that reads the scene, gathered while the GL
    // thread still draws the frame before; then, once it is done, handed over for it to draw
    // while the engine runs the next frame.
    void render() {
        const auto start = std::chrono::steady_clock::now();
        ++frame;
        if (!drawing || !ok) {
            takeGuiCommands();  // a frame drawn before is still shown
            return;
        }
        View& v = views.gathering();
        v.settings = RenderSettings::current();
        v.scale = fixedScale > 0 ? fixedScale : resolution.scale();
        v.frame = frame;
        v.camera = mainCameraView(static_cast<float>(width) / static_cast<float>(height));
        // Pictures are drawn top row first (see FrameTargets): the projection turns y over.
        v.viewProj = glm::scale(Matrix4(1.0f), Vector3(1, -1, 1)) * v.camera.projection * v.camera.view;
        const Matrix4 inverseView = glm::inverse(v.camera.view);
        const Vector3 right(inverseView[0]), up(inverseView[1]);

        batches.clear(frame);
        lines.clear();
        // Line ribbons turn towards the eye. An orthographic view looks along one direction
        // everywhere, so its eye stands far back along it: a line in the camera's own plane
        // still faces the viewer instead of showing its edge.
        const Vector3 eye =
            v.camera.orthographic ? v.camera.position - Vector3(inverseView[2]) * 1.0e4f : v.camera.position;
        if (Application::exists()) {
            gatherScene(Application::current().persistentScene(), eye, right, up);
            gatherScene(Application::current().activeScene(), eye, right, up);
        }
        if (overlay && debugLines) {
            std::vector<DebugLine> outlines;
            debugLines(outlines);
            for (const DebugLine& l : outlines) lines.addOutline(l.a, l.b, l.colour);
        }
        batches.fillInstances(v.camera.position, -Vector3(inverseView[2]));
        v.lightViewProj = ShadowMap::lightViewProjection(v.settings, v.camera, batches.gathered());
        backdrop.gatherInputs(v.settings, v.camera, v.viewProj, batches.gathered());
        if (window.imgui) {
            const OverlayData data{shown, overlayStats};
            interface.build(width, height, overlay ? &data : nullptr);
        }

        gl.finish();
        // The first frame is on its way to the window: the GL thread warms the scaled pass up
        // while this thread goes on (a frame drawn now waits for it).
        if (warmPending && framesDrawn > 0 && resolution.enabled()) {
            warmPending = false;
            gl.post([this] { warmScaledPass(); });
        }
        if (onlyChanges && !mustDraw && views.gathering().drawsAs(views.drawn()) &&
            batches.gatheredAsDrawn() && lines.gatheredAsDrawn() &&
            (!window.imgui || interface.builtAsDrawn())) {
            renderMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            return;  // the window already shows this picture
        }
        mustDraw = false;
        ++framesDrawn;
        views.handOver();
        batches.handOver();
        lines.handOver();
        backdrop.handOver();
        interface.handOver();
        shown = stats;
        shown.frameMs = frameMs;
        shown.simulationMs = simulationMs;
        renderMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        gl.post([this] { draw(views.drawn()); });
    }

    // On the GL thread: the frame handed over last.
    void draw(const View& v) {
        const auto start = std::chrono::steady_clock::now();
        const RenderSettings& settings = v.settings;
        const CameraView& camera = v.camera;
        stats.drawCalls = 0;
        stats.instances = 0;
        stats.backdropDraws = 0;
        stats.frame = v.frame;
        stats.scaleChanged = 0;
        batches.upload();
        sizeScenePass(v.scale);
        const bool scaledPass = sceneWidth != width || sceneHeight != height;
        stats.resolutionScale = static_cast<float>(sceneWidth) / static_cast<float>(width);
        stats.sceneWidth = sceneWidth, stats.sceneHeight = sceneHeight;

        // Every mesh is closed, so the faces turned away are never seen: drop them before they
        // are rasterised.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        if (settings.shadows) shadow.draw(v.lightViewProj, batches, stats.drawCalls, stats.resolutionScale);
        const Target& frame = targets.next();
        presenter.waitUntilFree(frame.colour);

        // The camera's view mirrors the world (its +z looks forward), which turns every
        // outward face clockwise on screen, and the picture's rows top first turn it back.
        glFrontFace(glm::determinant(glm::mat3(camera.view)) < 0 ? GL_CCW : GL_CW);
        useLitProgram(settings, camera, v.viewProj, v.lightViewProj);
        const bool multisampled = samples > 1 && !scaledPass;
        const GLuint scene = scaledPass     ? targets.scaled().fbo
                             : multisampled ? targets.scene().fbo
                                            : frame.fbo;
        backdrop.draw(settings, camera, v.viewProj, scene, multisampled, batches, litProgram,
                      shadow.texture(), stats.drawCalls, stats.instances, stats.backdropDraws);
        batches.drawLit(false, stats.drawCalls, stats.instances);
        glFrontFace(GL_CCW);
        lines.draw(v.viewProj, stats.drawCalls);
        if (scaledPass) {
            scaleUp(frame, sceneWidth, sceneHeight);  // under the interface, drawn at full resolution
        } else if (multisampled) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, targets.scene().fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fbo);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindVertexArray(0);
        if (window.imgui) interface.draw(frame.fbo, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        targets.drawn();
        presenter.show(frame.colour, width, height);
        stats.hullMeshes = batches.hullMeshes();
        stats.renderMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (drawObserver) drawObserver(stats);
    }
};

GLRenderer::GLRenderer(std::shared_ptr<detail::WindowHandle> window, int width, int height, int samples)
    : impl_(std::make_unique<Impl>(std::move(window), width, height, samples)) {
    impl_->ok = impl_->init();
    if (impl_->ok) detail::setGuiRecording(true);
    impl_->window.renderer = this;
    impl_->debugLines = detail::colliderOutlines;
    if (!impl_->ok) return;
    // The interface's font texture and programs, made now so that the first frame has them. The
    // atlas's own copy of the glyphs (10 MB) goes once the texture holds them.
    if (impl_->window.imgui) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::GetIO().Fonts->ClearTexData();
    }
    detail::setInterfaceGl([impl = impl_.get()](const std::function<void()>& job) { impl->gl.call(job); });
    impl_->presenter.makeContext();
    impl_->gl.start(impl_->window.window, impl_->window.context, "drawing", "topple-draw");
    impl_->presenter.start();
    impl_->gl.serialiseWith(impl_->presenter.commands());
}

GLRenderer::~GLRenderer() {
    if (impl_->window.renderer == this) impl_->window.renderer = nullptr;
    releaseGl();
}

void GLRenderer::releaseGl() {
    if (impl_->released) return;
    detail::setGuiRecording(false);
    detail::setInterfaceGl(nullptr);
    impl_->gl.finish();
    impl_->presenter.stop();
    // Without a context the GL objects went with it.
    if (impl_->window.context) impl_->gl.call([impl = impl_.get()] { impl->destroy(); });
    impl_->gl.stop();
    impl_->released = true;
    impl_->ok = false;
}

std::string GLRenderer::presentation() const {
    return impl_->presenter.way();
}

bool GLRenderer::ok() const {
    return impl_->ok;
}
Picture GLRenderer::lastFrame() const {
    Picture image;
    impl_->gl.call([&] {
        if (impl_->targets.any() && !impl_->released) image = impl_->targets.read();
    });
    return image;
}
void GLRenderer::render() {
    impl_->render();
}
void GLRenderer::endFrame() {}
void GLRenderer::setDrawing(bool on) {
    impl_->drawing = on;
}
bool GLRenderer::drawing() const {
    return impl_->drawing;
}
void GLRenderer::setDrawingOnlyChanges(bool on) {
    impl_->onlyChanges = on;
    impl_->mustDraw = true;
}
void GLRenderer::redraw() {
    impl_->mustDraw = true;
}
long GLRenderer::framesDrawn() const {
    return impl_->framesDrawn;
}

void GLRenderer::resize(int width, int height) {
    if (width == impl_->width && height == impl_->height) return;
    impl_->gl.call([&] {
        impl_->presenter.finish();  // it may still be reading a picture about to go
        impl_->width = width;
        impl_->height = height;
        impl_->makeTargets();
    });
    impl_->mustDraw = true;  // the new pictures hold nothing yet
}

void GLRenderer::present() {
    impl_->gl.finish();
    impl_->presenter.finish();
}

void GLRenderer::setDynamicResolution(bool on) {
    const bool was = impl_->resolution.enabled();
    impl_->resolution.setEnabled(on);
    if (on && !was && impl_->ok) impl_->warmPending = true;
}
void GLRenderer::setResolutionScale(float scale) {
    impl_->fixedScale = scale > 0 ? std::min(scale, 1.0f) : 0.0f;
}

float GLRenderer::resolutionScale() const {
    return impl_->views.drawn().scale;  // of the frame handed over last
}

void GLRenderer::setOverlayVisible(bool on) {
    impl_->overlay = on;
}
bool GLRenderer::overlayVisible() const {
    return impl_->overlay;
}
void GLRenderer::addOverlayStat(std::function<std::string()> line) {
    impl_->overlayStats.push_back(std::move(line));
}
void GLRenderer::setDebugLineSource(std::function<void(std::vector<DebugLine>&)> source) {
    impl_->debugLines = std::move(source);
}
void GLRenderer::setFrameTimes(double frameMs, double engineFrameMs) {
    impl_->frameMs = frameMs;
    impl_->resolution.frame(frameMs);
    impl_->simulationMs = std::max(0.0, engineFrameMs - impl_->renderMs);
}
void GLRenderer::setDrawObserver(std::function<void(const Stats&)> observer) {
    impl_->gl.finish();
    impl_->drawObserver = std::move(observer);
}
const GLRenderer::Stats& GLRenderer::stats() const {
    impl_->gl.finish();  // the figures of the last drawn frame, not of one half drawn
    impl_->stats.frameMs = impl_->frameMs;
    impl_->stats.simulationMs = impl_->simulationMs;
    return impl_->stats;
}

}  // namespace platform
