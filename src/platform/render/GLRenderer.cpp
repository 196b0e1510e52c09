// OpenGL drawing of a frame: shadow map, sky, instanced mesh batches, particles, lines, then the
// interface and the overlay through Dear ImGui, into a picture the presenter then shows.
#include "platform/render/GLRenderer.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/detail/CameraView.h"
#include "platform/render/detail/ColliderOutlines.h"
#include "platform/render/detail/Gl.h"
#include "platform/render/detail/GlThread.h"
#include "platform/render/detail/GuiCommands.h"
#include "platform/render/detail/Interface.h"
#include "platform/render/detail/Shaders.h"
#include "platform/render/detail/WindowHandle.h"

namespace platform {
namespace {
using namespace detail;

constexpr int shadowSize = 1024;

struct Instance {
    float model[16];
    float normal[9];
    float colour[4];
    float params[4];
};
static_assert(sizeof(Instance) == 33 * sizeof(float));

// One way of drawing a mesh: its distinct vertices and the triangles as indices into them.
struct GpuVertices {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    int indexCount = 0;
};

// A mesh twice over: with its normals for the lit pass, and as bare corners for the shadow pass,
// where a box has 8 vertices to shade instead of 24. Vertices are shaded once per instance,
// however many triangles share them.
struct GpuMesh {
    GpuVertices lit;
    GpuVertices shadow;
    bool uploaded() const { return lit.vao != 0; }
};

// Instances of one mesh this frame, laid out in that order in the instance buffer: shadow casters
// first so the shadow pass draws a prefix, then the other lit ones, then the backdrop (painted
// scenery, fully self-lit and casting nothing), which is drawn only when the cached backdrop
// picture is out of date.
struct Batch {
    std::vector<Instance> casters;
    std::vector<Instance> others;
    std::vector<Instance> backdrop;
    size_t offset = 0;  // into the shared instance buffer, in instances
    void clear() { casters.clear(), others.clear(), backdrop.clear(); }
    size_t lit() const { return casters.size() + others.size(); }
};

struct HullEntry {
    std::shared_ptr<const std::vector<Vector3>> points;  // keeps the key alive while cached
    GpuMesh mesh;
    Batch batch;
    long lastUsed = 0;
};

struct LineVertex {
    float x, y, z;
    float r, g, b, a;
};

Instance makeInstance(const Matrix4& model, const Vector4& colour, float roughness, float selfLit) {
    Instance in{};
    std::copy_n(&model[0][0], 16, in.model);
    const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(model)));
    std::copy_n(&n[0][0], 9, in.normal);
    // Colours are given as they look (sRGB); the shader lights in linear space.
    const Vector3 linear = glm::pow(Vector3(colour), Vector3(2.2f));
    in.colour[0] = linear.r, in.colour[1] = linear.g, in.colour[2] = linear.b, in.colour[3] = colour.a;
    in.params[0] = roughness, in.params[1] = selfLit;
    return in;
}

// With `normals` false, vertices that differ only in their normal are one.
GpuVertices uploadVertices(const MeshData& data, bool normals) {
    std::vector<float> vertices;
    std::vector<GLuint> indices;
    std::map<std::array<float, 6>, GLuint> seen;
    for (size_t i = 0; i + 6 <= data.vertices.size(); i += 6) {
        const float* f = &data.vertices[i];
        std::array<float, 6> key{f[0], f[1], f[2], 0.0f, 0.0f, 0.0f};
        if (normals) std::copy_n(f + 3, 3, key.begin() + 3);
        const auto [at, added] = seen.emplace(key, static_cast<GLuint>(seen.size()));
        if (added) vertices.insert(vertices.end(), key.begin(), key.end());
        indices.push_back(at->second);
    }
    GpuVertices v;
    v.indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &v.vao);
    glGenBuffers(1, &v.vbo);
    glGenBuffers(1, &v.ebo);
    glBindVertexArray(v.vao);
    glBindBuffer(GL_ARRAY_BUFFER, v.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, v.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    for (GLuint a = 2; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return v;
}

GpuMesh upload(const MeshData& data) {
    return {uploadVertices(data, true), uploadVertices(data, false)};
}

void release(GpuVertices& v) {
    GLuint buffers[] = {v.vbo, v.ebo};
    glDeleteBuffers(2, buffers);
    if (v.vao) glDeleteVertexArrays(1, &v.vao);
    v = {};
}

void release(GpuMesh& m) {
    release(m.lit);
    release(m.shadow);
}

// A frame's ImGui draw data, copied so that ImGui can lay out the next frame while it is drawn.
struct InterfaceDraw {
    ImDrawData data;
    std::vector<ImDrawList*> lists;

    InterfaceDraw() = default;
    InterfaceDraw(const InterfaceDraw&) = delete;
    InterfaceDraw& operator=(const InterfaceDraw&) = delete;
    ~InterfaceDraw() { clear(); }

    void copy(const ImDrawData& from) {
        clear();
        for (int i = 0; i < from.CmdListsCount; ++i) lists.push_back(from.CmdLists[i]->CloneOutput());
        data = from;
        data.CmdLists = lists.data();
    }
    void clear() {
        for (ImDrawList* l : lists) IM_DELETE(l);
        lists.clear();
        data.Clear();
    }
};
}  // namespace

struct GLRenderer::Impl {
    std::shared_ptr<WindowHandle> handle;
    WindowHandle& window;
    int width, height, samples;
    bool ok = false;
    bool drawing = true;
    bool overlay = false;
    Stats stats;
    long frame = 0;
    std::vector<std::function<std::string()>> overlayStats;
    std::function<void(std::vector<DebugLine>&)> debugLines;

    GLuint litProgram = 0, shadowProgram = 0, skyProgram = 0, lineProgram = 0, backdropProgram = 0;
    GLuint emptyVao = 0, instanceVbo = 0, lineVao = 0, lineVbo = 0;
    size_t instanceCapacity = 0;
    size_t lineCapacity = 0;
    std::array<GpuMesh, 4> primitives;  // box, sphere, cylinder, cone
    std::array<Batch, 4> primitiveBatches;
    Batch particleBatch;
    std::unordered_map<const std::vector<Vector3>*, HullEntry> hulls;

    GLuint sceneFbo = 0, sceneColour = 0, sceneDepth = 0;  // multisampled when samples > 1
    // The backdrop and the sky as last drawn, depth included, laid under each frame's scene.
    // Textures, single-sampled: the scene's target reads them per pixel whatever its samples.
    GLuint backdropFbo = 0, backdropColour = 0, backdropDepth = 0;
    std::vector<float> backdropKey;  // everything the cached picture was drawn from
    std::vector<float> frameKey;     // the same, gathered this frame (kept to reuse its storage)
    GLuint shadowFbo = 0, shadowTexture = 0;

    std::vector<Instance> uploadBuffer;
    std::vector<LineVertex> lineVertices;       // triangles: ribbons of line renderers
    std::vector<LineVertex> debugLineVertices;  // GL_LINES

    // Frames are drawn into these two pictures by turns: while one is drawn, the presenter
    // shows the other.
    struct FrameTarget {
        GLuint fbo = 0, colour = 0, depth = 0;
    };
    std::array<FrameTarget, 2> frames;
    int lastDrawn = -1;  // the picture of the last drawn frame, -1 before the first

    bool released = false;

    // What render() gathered for the GL thread to draw.
    RenderSettings settings;
    CameraView camera;
    Matrix4 viewProj{1.0f}, lightViewProj{1.0f};
    InterfaceDraw interfaceDraw;
    double gatherMs = 0;
    GlThread gl;

    // Shows drawn frames in the window on a second context of its own, sharing this one's
    // objects: a swap waits for the frame to be rasterised and then copies it to the display,
    // and the GL thread draws the next frame meanwhile. Without a second context its jobs run
    // on the GL thread.
    GlThread presenter;
    SDL_GLContext presenterContext = nullptr;

    Impl(std::shared_ptr<WindowHandle> h, int wd, int ht, int s)
        : handle(std::move(h)), window(*handle), width(wd), height(ht), samples(s) {}

    bool init() {
        litProgram = buildProgram("lit", shaders::litVertex, shaders::litFragment);
        shadowProgram = buildProgram("shadow", shaders::shadowVertex, shaders::shadowFragment);
        skyProgram = buildProgram("sky", shaders::screenVertex, shaders::skyFragment);
        lineProgram = buildProgram("line", shaders::lineVertex, shaders::lineFragment);
        backdropProgram = buildProgram("backdrop", shaders::screenVertex, shaders::backdropFragment);
        if (!litProgram || !shadowProgram || !skyProgram || !lineProgram || !backdropProgram) return false;
        glUseProgram(backdropProgram);
        glUniform1i(glGetUniformLocation(backdropProgram, "uColour"), 0);
        glUniform1i(glGetUniformLocation(backdropProgram, "uDepth"), 1);
        glUseProgram(0);
        primitives[0] = upload(unitBox());
        primitives[1] = upload(unitSphere());
        primitives[2] = upload(unitCylinder());
        primitives[3] = upload(unitCone());
        glGenVertexArrays(1, &emptyVao);
        glGenBuffers(1, &instanceVbo);
        glGenVertexArrays(1, &lineVao);
        glGenBuffers(1, &lineVbo);
        glBindVertexArray(lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glBindVertexArray(0);

        glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool shadowOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!shadowOk) {
            Log::error("renderer: the shadow map framebuffer is incomplete");
            return false;
        }
        return makeTargets();
    }

    void releaseTargets() {
        GLuint rbs[] = {sceneColour, sceneDepth};
        glDeleteRenderbuffers(2, rbs);
        GLuint textures[] = {backdropColour, backdropDepth};
        glDeleteTextures(2, textures);
        GLuint fbos[] = {sceneFbo, backdropFbo};
        glDeleteFramebuffers(2, fbos);
        sceneFbo = sceneColour = sceneDepth = 0;
        backdropFbo = backdropColour = backdropDepth = 0;
        backdropKey.clear();
        for (FrameTarget& f : frames) {
            GLuint frameTextures[] = {f.colour, f.depth};
            glDeleteTextures(2, frameTextures);
            glDeleteFramebuffers(1, &f.fbo);
            f = {};
        }
        lastDrawn = -1;
    }

    bool makeTarget(GLuint& fbo, GLuint& colour, GLuint& depth, int s) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    // A single-sampled target whose colour and depth can be read back as textures.
    bool makeTextureTarget(GLuint& fbo, GLuint& colour, GLuint& depth) {
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &colour);
        glGenTextures(1, &depth);
        const auto storage = [&](GLuint texture, GLint internal, GLenum format, GLenum type) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        };
        storage(colour, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        storage(depth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    bool makeTargets() {
        releaseTargets();
        width = std::max(1, width), height = std::max(1, height);
        if (samples > 1 && !makeTarget(sceneFbo, sceneColour, sceneDepth, samples)) {
            Log::info("renderer: no multisampling, drawing without it");
            samples = 0;
        }
        bool made = makeTextureTarget(backdropFbo, backdropColour, backdropDepth);
        for (FrameTarget& f : frames) made = made && makeTextureTarget(f.fbo, f.colour, f.depth);
        if (!made) {
            Log::error("renderer: cannot make " + std::to_string(width) + "x" + std::to_string(height) +
                       " pictures to draw into");
            return false;
        }
        return true;
    }

    void destroy() {
        if (released) return;
        released = true;
        ok = false;
        releaseInterfaceTextures();
        for (auto& m : primitives) release(m);
        for (auto& [key, entry] : hulls) release(entry.mesh);
        hulls.clear();
        releaseTargets();
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowTexture);
        glDeleteBuffers(1, &instanceVbo);
        glDeleteBuffers(1, &lineVbo);
        glDeleteVertexArrays(1, &lineVao);
        glDeleteVertexArrays(1, &emptyVao);
        for (GLuint p : {litProgram, shadowProgram, skyProgram, lineProgram, backdropProgram})
            if (p) glDeleteProgram(p);
    }

    // --- gathering ---------------------------------------------------------------------------

    Batch& hullBatch(const MeshRenderer& r) {
        const auto& points = r.hullPoints();
        auto it = hulls.find(points.get());
        if (it == hulls.end()) {
            HullEntry entry;
            entry.points = points;  // its GPU mesh is made on the GL thread
            it = hulls.emplace(points.get(), std::move(entry)).first;
        }
        it->second.lastUsed = frame;
        return it->second.batch;
    }

    // The scene's lists by type are kept between frames, so this walks only what draws.
    void gatherScene(const Scene& scene, const Vector3& eye, const Vector3& right, const Vector3& up) {
        for (const MeshRenderer* mesh : scene.findObjectsOfType<MeshRenderer>())
            if (mesh->enabled()) gatherMesh(*mesh);
        for (const ParticleSystem* particles : scene.findObjectsOfType<ParticleSystem>())
            if (particles->enabled()) gatherParticles(*particles);
        for (const LineRenderer* line : scene.findObjectsOfType<LineRenderer>())
            if (line->enabled()) gatherLine(*line, eye, right, up);
    }

    void gatherMesh(const MeshRenderer& r) {
        Batch* batch = nullptr;
        switch (r.shape()) {
            case MeshShape::Box:
                batch = &primitiveBatches[0];
                break;
            case MeshShape::Sphere:
                batch = &primitiveBatches[1];
                break;
            case MeshShape::Cylinder:
                batch = &primitiveBatches[2];
                break;
            case MeshShape::Cone:
                batch = &primitiveBatches[3];
                break;
            case MeshShape::ConvexHull:
                if (!r.hullPoints() || r.hullPoints()->size() < 4) return;
                batch = &hullBatch(r);
                break;
        }
        const Matrix4 model = glm::scale(r.transform().localToWorldMatrix(), r.meshScale());
        Instance in = makeInstance(model, r.material.colour, r.material.roughness, r.material.selfLit);
        // Something larger than the shadows reach (the ground) only receives: drawn into the
        // shadow map it would fill all of it for nothing.
        const float extent = std::max(
            {glm::length(Vector3(model[0])), glm::length(Vector3(model[1])), glm::length(Vector3(model[2]))});
        const bool casts = r.castShadows && extent <= RenderSettings::current().shadowDistance;
        if (casts)
            batch->casters.push_back(in);
        else if (r.material.selfLit >= 1.0f)
            batch->backdrop.push_back(in);
        else
            batch->others.push_back(in);
    }

    void gatherParticles(const ParticleSystem& p) {
        for (const auto& particle : p.particles()) {
            const float life = std::clamp(1.0f - particle.age / particle.lifetime, 0.0f, 1.0f);
            const float s = particle.size * (0.3f + 0.7f * life);
            // Tumble with age so the bits read as debris rather than pixels.
            Matrix4 model = glm::translate(Matrix4(1.0f), particle.position);
            model = glm::rotate(model, particle.age * 7.0f + particle.lifetime * 13.0f,
                                Vector3(0.6f, 0.8f, 0.0f));
            model = glm::scale(model, Vector3(s));
            particleBatch.others.push_back(makeInstance(model, p.colour, 0.8f, 0.35f));
        }
    }

    void gatherLine(const LineRenderer& line, const Vector3& eye, const Vector3& right, const Vector3& up) {
        const std::vector<Vector3> points = line.worldPositions();
        if (points.size() < 2) return;
        const Vector4 c = line.colour;
        const float half = line.width * 0.5f;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Vector3 a = points[i], b = points[i + 1];
            Vector3 along = b - a;
            if (glm::length(along) < 1e-6f) continue;
            // Widen across the segment, facing the camera.
            Vector3 side = glm::cross(along, eye - (a + b) * 0.5f);
            if (glm::length(side) < 1e-6f) side = glm::cross(along, up);
            if (glm::length(side) < 1e-6f) side = right;
            side = glm::normalize(side) * half;
            const LineVertex v0{a.x - side.x, a.y - side.y, a.z - side.z, c.r, c.g, c.b, c.a};
            const LineVertex v1{a.x + side.x, a.y + side.y, a.z + side.z, c.r, c.g, c.b, c.a};
            const LineVertex v2{b.x + side.x, b.y + side.y, b.z + side.z, c.r, c.g, c.b, c.a};
            const LineVertex v3{b.x - side.x, b.y - side.y, b.z - side.z, c.r, c.g, c.b, c.a};
            lineVertices.insert(lineVertices.end(), {v0, v1, v2, v0, v2, v3});
        }
    }

    // --- drawing -----------------------------------------------------------------------------

    void bindInstances(size_t offset) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const GLsizei stride = sizeof(Instance);
        const auto at = [&](size_t floats) {
            return reinterpret_cast<void*>(offset * sizeof(Instance) + floats * sizeof(float));
        };
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride, at(col * 4));
        for (GLuint row = 0; row < 3; ++row)
            glVertexAttribPointer(6 + row, 3, GL_FLOAT, GL_FALSE, stride, at(16 + row * 3));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(25));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(29));
    }

    template <class F>
    void forEachBatch(F&& f) {
        for (size_t i = 0; i < primitives.size(); ++i) f(primitives[i], primitiveBatches[i]);
        f(primitives[0], particleBatch);
        for (auto& [key, entry] : hulls) f(entry.mesh, entry.batch);
    }

    // Opaque instances nearest first, so the depth test spares the shading of what they hide
    // (the backdrop and its layers behind the buildings).
    static void sortNearestFirst(std::vector<Instance>& list, const Vector3& eye, const Vector3& forward) {
        const auto depth = [&](const Instance& in) {
            return glm::dot(Vector3(in.model[12], in.model[13], in.model[14]) - eye, forward);
        };
        std::sort(list.begin(), list.end(),
                  [&](const Instance& a, const Instance& b) { return depth(a) < depth(b); });
    }

    // Lays out every batch's instances in the order the passes draw them.
    void fillInstances(const Vector3& eye, const Vector3& forward) {
        uploadBuffer.clear();
        forEachBatch([&](GpuMesh&, Batch& b) {
            sortNearestFirst(b.casters, eye, forward);
            sortNearestFirst(b.others, eye, forward);
            sortNearestFirst(b.backdrop, eye, forward);
            b.offset = uploadBuffer.size();
            uploadBuffer.insert(uploadBuffer.end(), b.casters.begin(), b.casters.end());
            uploadBuffer.insert(uploadBuffer.end(), b.others.begin(), b.others.end());
            uploadBuffer.insert(uploadBuffer.end(), b.backdrop.begin(), b.backdrop.end());
        });
    }

    void uploadInstances() {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (uploadBuffer.size() > instanceCapacity) {
            instanceCapacity = std::max(uploadBuffer.size(), instanceCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(Instance)),
                         nullptr, GL_STREAM_DRAW);
        }
        if (!uploadBuffer.empty())
            glBufferSubData(GL_ARRAY_BUFFER, 0,
                            static_cast<GLsizeiptr>(uploadBuffer.size() * sizeof(Instance)),
                            uploadBuffer.data());
    }

    // Fits the sun's view around the shadow casters, ignoring huge ones (the ground).
    Matrix4 lightViewProjection(const RenderSettings& s, const CameraView& camera) {
        Vector3 lo(1e30f), hi(-1e30f);
        bool any = false;
        const float limit = s.shadowDistance;  // casters are no larger than this
        forEachBatch([&](GpuMesh&, Batch& b) {
            for (const Instance& in : b.casters) {
                const Vector3 p(in.model[12], in.model[13], in.model[14]);
                const float extent = std::max({glm::length(Vector3(in.model[0], in.model[1], in.model[2])),
                                               glm::length(Vector3(in.model[4], in.model[5], in.model[6])),
                                               glm::length(Vector3(in.model[8], in.model[9], in.model[10]))});
                lo = glm::min(lo, p - Vector3(extent));
                hi = glm::max(hi, p + Vector3(extent));
                any = true;
            }
        });
        Vector3 centre = any ? (lo + hi) * 0.5f : camera.position;
        float radius = any ? glm::length(hi - lo) * 0.5f + 1.0f : limit * 0.5f;
        radius = std::min(radius, limit);
        const Vector3 dir = glm::normalize(s.sunDirection);
        const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
        const Matrix4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
        const Matrix4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.0f);
        return proj * view;
    }

    void drawShadows(const Matrix4& lightViewProj) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(glGetUniformLocation(shadowProgram, "uLightViewProj"), 1, GL_FALSE,
                           &lightViewProj[0][0]);
        forEachBatch([&](GpuMesh& mesh, Batch& b) {
            if (b.casters.empty() || !mesh.shadow.indexCount) return;
            glBindVertexArray(mesh.shadow.vao);
            bindInstances(b.offset);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.shadow.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.casters.size()));
            ++stats.drawCalls;
        });
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // The camera's background at the top, paling towards the horizon.
    static Vector3 skyTop(const RenderSettings& s, const CameraView& camera) {
        return camera.hasCamera ? camera.background : s.skyTop;
    }
    static Vector3 skyHorizon(const RenderSettings& s, const CameraView& camera) {
        return camera.hasCamera ? glm::mix(camera.background, Vector3(1.0f), s.horizonPaling) : s.skyHorizon;
    }

    // Drawn after the meshes at the far plane, so only pixels that show sky are shaded.
    void drawSky(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);  // one screen-covering triangle, whichever way the view winds it
        glUseProgram(skyProgram);
        const Matrix4 inverse = glm::inverse(viewProj);
        glUniformMatrix4fv(glGetUniformLocation(skyProgram, "uInverseViewProj"), 1, GL_FALSE, &inverse[0][0]);
        const Vector3 top = skyTop(s, camera), horizon = skyHorizon(s, camera);
        glUniform3fv(glGetUniformLocation(skyProgram, "uTop"), 1, &top[0]);
        glUniform3fv(glGetUniformLocation(skyProgram, "uHorizon"), 1, &horizon[0]);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        ++stats.drawCalls;
    }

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
        const Vector3 fog = glm::pow(skyHorizon(s, camera), Vector3(2.2f));
        glUniform3fv(loc("uFogColour"), 1, &fog[0]);
        glUniform1f(loc("uFogStart"), s.fogStart);
        glUniform1f(loc("uFogDistance"), std::max(s.fogDistance, 1e-3f));
        glUniform1f(loc("uFogStrength"), s.fogStrength);
        glUniform1i(loc("uShadows"), s.shadows ? 1 : 0);
        glUniform1i(loc("uShadow"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
    }

    // The lit instances of every batch, or its backdrop ones.
    void drawMeshes(bool backdrop) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        forEachBatch([&](GpuMesh& mesh, Batch& b) {
            const size_t count = backdrop ? b.backdrop.size() : b.lit();
            if (!count || !mesh.lit.indexCount) return;
            glBindVertexArray(mesh.lit.vao);
            bindInstances(b.offset + (backdrop ? b.lit() : 0));
            glDrawElementsInstanced(GL_TRIANGLES, mesh.lit.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(count));
            ++stats.drawCalls;
            stats.instances += static_cast<int>(count);
        });
    }

    // What the backdrop picture is drawn from: its instances and whatever of the view and the
    // settings changes how they look.
    void gatherBackdropInputs(std::vector<float>& key, const RenderSettings& s, const CameraView& camera,
                              const Matrix4& viewProj) {
        key.assign(&viewProj[0][0], &viewProj[0][0] + 16);
        const Vector3 top = skyTop(s, camera), horizon = skyHorizon(s, camera);
        key.insert(key.end(), {camera.position.x, camera.position.y, camera.position.z, top.r, top.g, top.b,
                               horizon.r, horizon.g, horizon.b, s.fogStart, s.fogDistance, s.fogStrength,
                               static_cast<float>(width), static_cast<float>(height)});
        forEachBatch([&](GpuMesh& mesh, Batch& b) {
            key.push_back(static_cast<float>(mesh.lit.vao));
            key.push_back(static_cast<float>(b.backdrop.size()));
            for (const Instance& in : b.backdrop) {
                const float* f = in.model;
                key.insert(key.end(), f, f + sizeof(Instance) / sizeof(float));
            }
        });
    }

    // Redraws the backdrop picture when anything it shows has changed since it was drawn, then
    // lays it, depth included, into the scene's target: painted scenery and sky cost one
    // screen-covering triangle a frame instead of being shaded again. A triangle, not a blit:
    // a software rasteriser copies a blit on the calling thread, but shades a triangle on its
    // own threads while this one goes on. frameKey holds this frame's inputs, gathered by render().
    void drawBackdrop(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj,
                      GLuint target) {
        if (frameKey != backdropKey) {
            glBindFramebuffer(GL_FRAMEBUFFER, backdropFbo);
            glViewport(0, 0, width, height);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            drawMeshes(true);
            drawSky(s, camera, viewProj);
            glUseProgram(litProgram);
            std::swap(backdropKey, frameKey);
            ++stats.backdropDraws;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glUseProgram(backdropProgram);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, backdropDepth);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, backdropColour);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);  // it is drawn into again when the backdrop changes
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_CULL_FACE);
        glDepthFunc(GL_LESS);
        // The lit program reads the shadow map from unit 0.
        glUseProgram(litProgram);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
    }

    void drawLines(const Matrix4& viewProj) {
        if (lineVertices.empty() && debugLineVertices.empty()) return;
        glUseProgram(lineProgram);
        glUniformMatrix4fv(glGetUniformLocation(lineProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glBindVertexArray(lineVao);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
        const size_t total = lineVertices.size() + debugLineVertices.size();
        if (total > lineCapacity) {
            lineCapacity = std::max(total, lineCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lineCapacity * sizeof(LineVertex)), nullptr,
                         GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(lineVertices.size() * sizeof(LineVertex)),
                        lineVertices.data());
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(lineVertices.size() * sizeof(LineVertex)),
                        static_cast<GLsizeiptr>(debugLineVertices.size() * sizeof(LineVertex)),
                        debugLineVertices.data());
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (!lineVertices.empty()) {
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lineVertices.size()));
            ++stats.drawCalls;
        }
        if (!debugLineVertices.empty()) {
            glDisable(GL_DEPTH_TEST);  // outlines show through what hides them
            glDrawArrays(GL_LINES, static_cast<GLint>(lineVertices.size()),
                         static_cast<GLsizei>(debugLineVertices.size()));
            ++stats.drawCalls;
        }
        glDisable(GL_BLEND);
    }

    // Lays out this frame's interface and overlay with ImGui and keeps a copy of what it drew,
    // for the GL thread to draw while ImGui moves on to the next frame.
    void buildInterface() {
        ImGui_ImplSDL2_NewFrame();
        ImGuiIO& io = ImGui::GetIO();
        // The picture's size rules, whatever the window manager reports.
        io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
        io.DisplayFramebufferScale = ImVec2(1, 1);
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetBackgroundDrawList();
        drawInterface(*list, static_cast<float>(width), static_cast<float>(height), takeGuiCommands());
        if (overlay) drawOverlay(OverlayData{stats, overlayStats});
        ImGui::Render();
        interfaceDraw.copy(*ImGui::GetDrawData());
    }

    void drawInterfaceAndOverlay(GLuint target) {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width, height);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplOpenGL3_RenderDrawData(&interfaceDraw.data);
    }

    // Hands the frame just drawn to the presenter, once it is done with the one before: from
    // then on the picture the next frame is drawn into is free.
    void present(const FrameTarget& frame) {
        if (!window.window) return;
        GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();  // the rasteriser starts on this frame now
        presenter.post([this, drawn, colour = frame.colour, w = width, h = height] {
            // Another context's commands are not ordered with this one's: wait until the
            // picture is rasterised whole.
            GLsync fence = drawn;
            while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
            }
            glDeleteSync(fence);
            // Framebuffers are not shared between contexts, so the presenter reads the
            // picture through one of its own. A same-sized blit is a plain copy.
            GLuint read = 0;
            glGenFramebuffers(1, &read);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &read);
            SDL_GL_SwapWindow(window.window);
        });
    }

    // The presenter's context is made while the engine thread still holds the drawing one, and
    // handed to its thread once the drawing thread holds its own.
    static constexpr const char* presenting = "the showing of frames";
    void makePresenterContext() {
        presenterContext = createSharedContext(window.window, window.context, presenting);
    }

    void startPresenter() {
        if (presenterContext && !presenter.start(window.window, presenterContext, presenting)) {
            SDL_GL_DeleteContext(presenterContext);
            presenterContext = nullptr;
        }
    }

    void stopPresenter() {
        presenter.stop();
        if (presenterContext) SDL_GL_DeleteContext(presenterContext);
        presenterContext = nullptr;
    }

    // On the engine's thread: everything of the frame that reads the scene, gathered into this
    // renderer's buffers once the GL thread is done with the frame before; the GL thread then
    // draws it while the engine runs the next frame.
    void render() {
        const auto start = std::chrono::steady_clock::now();
        gl.finish();
        ++frame;
        if (!drawing || !ok) {
            takeGuiCommands();  // a frame drawn before is still shown
            return;
        }
        settings = RenderSettings::current();
        camera = mainCameraView(static_cast<float>(width) / static_cast<float>(height));
        viewProj = camera.projection * camera.view;
        const Matrix4 inverseView = glm::inverse(camera.view);
        const Vector3 right(inverseView[0]), up(inverseView[1]);

        for (auto& b : primitiveBatches) b.clear();
        particleBatch.clear();
        for (auto& [key, entry] : hulls) entry.batch.clear();
        lineVertices.clear();
        debugLineVertices.clear();
        if (Application::exists()) {
            gatherScene(Application::current().persistentScene(), camera.position, right, up);
            gatherScene(Application::current().activeScene(), camera.position, right, up);
        }
        if (overlay && debugLines) {
            std::vector<DebugLine> lines;
            debugLines(lines);
            for (const DebugLine& l : lines) {
                debugLineVertices.push_back(
                    {l.a.x, l.a.y, l.a.z, l.colour.r, l.colour.g, l.colour.b, l.colour.a});
                debugLineVertices.push_back(
                    {l.b.x, l.b.y, l.b.z, l.colour.r, l.colour.g, l.colour.b, l.colour.a});
            }
        }
        fillInstances(camera.position, -Vector3(inverseView[2]));
        lightViewProj = lightViewProjection(settings, camera);
        gatherBackdropInputs(frameKey, settings, camera, viewProj);
        if (window.imgui) buildInterface();
        gatherMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        gl.post([this] { draw(); });
    }

    // On the GL thread: the frame gathered last.
    void draw() {
        const auto start = std::chrono::steady_clock::now();
        stats.drawCalls = 0;
        stats.instances = 0;
        stats.backdropDraws = 0;
        pruneHulls();
        for (auto& [key, entry] : hulls)
            if (!entry.mesh.uploaded()) entry.mesh = upload(convexHull(*entry.points));
        uploadInstances();

        // Every mesh is closed, so the faces turned away are never seen: drop them before they
        // are rasterised.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        if (settings.shadows) drawShadows(lightViewProj);
        const int into = (lastDrawn + 1) % static_cast<int>(frames.size());
        const FrameTarget& frame = frames[static_cast<size_t>(into)];

        // The camera's view mirrors the world (its +z looks forward), which turns every
        // outward face clockwise on screen.
        glFrontFace(glm::determinant(glm::mat3(camera.view)) < 0 ? GL_CW : GL_CCW);
        useLitProgram(settings, camera, viewProj, lightViewProj);
        drawBackdrop(settings, camera, viewProj, samples > 1 ? sceneFbo : frame.fbo);
        drawMeshes(false);
        glFrontFace(GL_CCW);
        drawLines(viewProj);
        if (samples > 1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fbo);
            glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindVertexArray(0);
        if (window.imgui) drawInterfaceAndOverlay(frame.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        lastDrawn = into;
        present(frame);
        stats.hullMeshes = static_cast<int>(hulls.size());
        stats.renderMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // Hull meshes unused for a few seconds and no longer referenced by any object go.
    void pruneHulls() {
        if (frame % 120 != 0) return;
        for (auto it = hulls.begin(); it != hulls.end();) {
            if (frame - it->second.lastUsed > 120 && it->second.points.use_count() == 1) {
                release(it->second.mesh);
                it = hulls.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The last drawn frame.
    Picture read() const {
        Picture image;
        image.width = width;
        image.height = height;
        image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frames[static_cast<size_t>(lastDrawn)].fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // GL's first row is the bottom one; pictures start at the top.
        const size_t row = static_cast<size_t>(width) * 4;
        std::vector<std::uint8_t> swap(row);
        for (int y = 0; y < height / 2; ++y) {
            auto* a = image.rgba.data() + static_cast<size_t>(y) * row;
            auto* b = image.rgba.data() + static_cast<size_t>(height - 1 - y) * row;
            std::copy_n(a, row, swap.data());
            std::copy_n(b, row, a);
            std::copy_n(swap.data(), row, b);
        }
        for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
        return image;
    }
};

GLRenderer::GLRenderer(std::shared_ptr<detail::WindowHandle> window, int width, int height, int samples)
    : impl_(std::make_unique<Impl>(std::move(window), width, height, samples)) {
    impl_->ok = impl_->init();
    if (impl_->ok) detail::setGuiRecording(true);
    impl_->window.renderer = this;
    impl_->debugLines = detail::colliderOutlines;
    if (!impl_->ok) return;
    // The interface's font texture and programs, made now so that the first frame has them.
    if (impl_->window.imgui) ImGui_ImplOpenGL3_NewFrame();
    detail::setInterfaceGl([impl = impl_.get()](const std::function<void()>& job) { impl->gl.call(job); });
    impl_->makePresenterContext();
    impl_->gl.start(impl_->window.window, impl_->window.context, "drawing");
    impl_->startPresenter();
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
    impl_->stopPresenter();
    // Without a context the GL objects went with it.
    if (impl_->window.context) impl_->gl.call([impl = impl_.get()] { impl->destroy(); });
    impl_->gl.stop();
    impl_->released = true;
    impl_->ok = false;
}

bool GLRenderer::ok() const {
    return impl_->ok;
}
Picture GLRenderer::lastFrame() const {
    Picture image;
    impl_->gl.call([&] {
        if (impl_->lastDrawn >= 0 && !impl_->released) image = impl_->read();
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

void GLRenderer::resize(int width, int height) {
    if (width == impl_->width && height == impl_->height) return;
    impl_->gl.call([&] {
        impl_->presenter.finish();  // it may still be reading a picture about to go
        impl_->width = width;
        impl_->height = height;
        impl_->makeTargets();
    });
}

void GLRenderer::present() {
    impl_->gl.finish();
    impl_->presenter.finish();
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
    impl_->stats.frameMs = frameMs;
    impl_->stats.simulationMs = std::max(0.0, engineFrameMs - impl_->gatherMs);
}
const GLRenderer::Stats& GLRenderer::stats() const {
    impl_->gl.finish();  // the figures of the last drawn frame, not of one half drawn
    return impl_->stats;
}

}  // namespace platform
