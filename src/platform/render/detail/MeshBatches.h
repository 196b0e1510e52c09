// The meshes of a frame by kind: the GPU copies of the unit primitives and of each convex hull,
// and a frame's instances of each in one instance buffer, laid out in the order the passes draw
// them. The engine's thread gathers a frame while the GL thread draws the one before. Private to
// the renderer.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/detail/FramePair.h"
#include "platform/render/detail/Gl.h"

namespace platform {
class MeshRenderer;
class ParticleSystem;
}  // namespace platform

namespace platform::detail {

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
    bool empty() const { return lit() + backdrop.size() == 0; }
};

// Which mesh a batch draws, told apart across frames: a convex hull's points, or else a
// primitive (the particles are boxes of a batch of their own).
struct BatchMesh {
    const std::vector<Vector3>* hull = nullptr;
    size_t primitive = 0;  // box, sphere, cylinder, cone
    bool particles = false;
};

// What one frame draws, gathered on the engine's thread.
struct MeshFrame {
    struct Hull {
        std::shared_ptr<const std::vector<Vector3>> points;  // the key, alive while it is drawn
        Batch batch;
    };
    long frame = 0;
    std::array<Batch, 4> primitives;
    Batch particles;
    // In the order of the points' addresses, so that two frames that draw the same list their
    // batches alike (the backdrop compares its inputs frame by frame).
    std::map<const std::vector<Vector3>*, Hull> hulls;
    std::vector<Instance> instances;  // every batch's, in the order the passes draw them

    // f(BatchMesh, Batch&) for every batch, always in the same order.
    template <class F>
    void forEachBatch(F&& f) {
        for (size_t i = 0; i < primitives.size(); ++i) f(BatchMesh{.primitive = i}, primitives[i]);
        f(BatchMesh{.particles = true}, particles);
        for (auto& [key, hull] : hulls) f(BatchMesh{.hull = key}, hull.batch);
    }
};

class MeshBatches {
  public:
    // On the GL thread, with its context current.
    void init();
    void release();

    // --- on the engine's thread, into the frame being gathered ---
    void clear(long frame);
    // `shadowDistance`: something larger than the shadows reach only receives.
    void gatherMesh(const MeshRenderer& r, float shadowDistance);
    void gatherParticles(const ParticleSystem& p);
    // Lays out every batch's instances in the order the passes draw them, nearest first.
    void fillInstances(const Vector3& eye, const Vector3& forward);
    MeshFrame& gathered() { return frames_.gathering(); }
    // With the GL thread idle: the frame gathered is drawn next.
    void handOver() { frames_.handOver(); }
    // With the GL thread idle: whether the frame gathered draws exactly what the one handed over
    // last drew (the same meshes, instances and batches, bit for bit).
    bool gatheredAsDrawn();

    // --- on the GL thread, from the frame handed over last ---
    // Uploads new hull meshes and the frame's instances; drops hull meshes long unused.
    void upload();
    // Binds the instance attributes of a vertex array bound before to the instances from offset on.
    void bindInstances(size_t offset);
    // Draws every batch's lit instances, or its backdrop ones; returns the draw calls and instances.
    void drawLit(bool backdrop, int& drawCalls, int& instances);
    // The shadow casters of every batch, with the shadow program in use.
    void drawCasters(int& drawCalls);
    int hullMeshes() const { return static_cast<int>(hullMeshes_.size()); }

  private:
    // The GPU copy of a hull, made on the GL thread the first frame it is drawn.
    struct HullMesh {
        std::shared_ptr<const std::vector<Vector3>> points;  // keeps the key alive while cached
        GpuMesh mesh;
        long lastUsed = 0;
    };
    // f(GpuMesh&, const Batch&) for every batch of the frame drawn.
    template <class F>
    void forEachDrawn(F&& f);
    Batch& hullBatch(const MeshRenderer& r);
    void pruneHulls();

    FramePair<MeshFrame> frames_;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    std::array<GpuMesh, 4> primitives_;  // box, sphere, cylinder, cone
    std::unordered_map<const std::vector<Vector3>*, HullMesh> hullMeshes_;
    long nextPrune_ = 120;  // frames drawn may skip numbers when nothing changed between them
};

}  // namespace platform::detail
