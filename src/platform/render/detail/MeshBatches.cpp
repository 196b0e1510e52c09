// GPU meshes and the per-frame instance batches of the renderer.
#include "platform/render/detail/MeshBatches.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace platform::detail {
namespace {

// Packs one instance as the shader's attributes read it. glm stores matrices by column, so the
// translation lands in model[12] to model[14], where sortNearestFirst looks for it.
Instance makeInstance(const Matrix4& model, const Vector4& colour, float roughness, float selfLit) {
    // Zeroed first because params[2] and params[3] are not set below, and gatheredAsDrawn compares
    // instances as raw bytes: stray values there would make equal frames differ.
    Instance in{};
    std::copy_n(&model[0][0], 16, in.model);
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a
    // scale of (2, 1, 1) multiplies a normal's x by 0.5, not 2. The result is not of unit length.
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
    // The input is six floats a vertex, position then normal, with no indices; an incomplete
    // vertex at the end is dropped.
    for (size_t i = 0; i + 6 <= data.vertices.size(); i += 6) {
        const float* f = &data.vertices[i];
        // Without normals the last three floats stay zero, so both kinds share one vertex layout.
        // A corner where three faces meet has three entries with normals and one without.
        std::array<float, 6> key{f[0], f[1], f[2], 0.0f, 0.0f, 0.0f};
        if (normals) std::copy_n(f + 3, 3, key.begin() + 3);
        // The size is read before the insertion, so a new vertex gets the next free index, which
        // is also its place in `vertices`. A repeated one keeps the index it was first given.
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
    // The vertex array records this binding, so it must be made while v.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, v.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    // Attributes 2 to 10 advance once per instance: 2 to 5 the model's columns, 6 to 8 the normal
    // matrix, 9 the colour, 10 the params. Their pointers are left to bindInstances, since they
    // change with each batch's offset.
    for (GLuint a = 2; a <= 10; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return v;
}

GpuMesh uploadMesh(const MeshData& data) {
    return {uploadVertices(data, true), uploadVertices(data, false)};
}

void releaseVertices(GpuVertices& v) {
    GLuint buffers[] = {v.vbo, v.ebo};
    glDeleteBuffers(2, buffers);
    if (v.vao) glDeleteVertexArrays(1, &v.vao);
    // Back to zero names, so uploaded() is false again and a second release deletes nothing.
    v = {};
}

void releaseMesh(GpuMesh& m) {
    releaseVertices(m.lit);
    releaseVertices(m.shadow);
}

// Opaque instances nearest first, so the depth test spares the shading of what they hide
// (the backdrop and its layers behind the buildings).
void sortNearestFirst(std::vector<Instance>& list, const Vector3& eye, const Vector3& forward) {
    // Depth is measured along the view direction to the instance's origin, not to its nearest
    // surface, so the order is only approximate for large meshes. That costs some shading, not
    // correctness, as the depth test still decides.
    const auto depth = [&](const Instance& in) {
        return glm::dot(Vector3(in.model[12], in.model[13], in.model[14]) - eye, forward);
    };
    std::sort(list.begin(), list.end(),
              [&](const Instance& a, const Instance& b) { return depth(a) < depth(b); });
}

}  // namespace

// The order here must match the indices gatherMesh picks by shape, because forEachDrawn pairs
// batch and mesh by index.
void MeshBatches::init() {
    primitives_[0] = uploadMesh(unitBox());
    primitives_[1] = uploadMesh(unitSphere());
    primitives_[2] = uploadMesh(unitCylinder());
    primitives_[3] = uploadMesh(unitCone());
    glGenBuffers(1, &instanceVbo_);
}

void MeshBatches::release() {
    for (auto& m : primitives_) releaseMesh(m);
    for (auto& [key, hull] : hullMeshes_) releaseMesh(hull.mesh);
    hullMeshes_.clear();
    // Both frames share ownership of hull points, so both must let go of them.
    frames_.forBoth([](MeshFrame& f) { f.hulls.clear(); });
    glDeleteBuffers(1, &instanceVbo_);
    instanceVbo_ = 0;
}

void MeshBatches::clear(long frame) {
    MeshFrame& f = frames_.gathering();
    f.frame = frame;
    for (auto& b : f.primitives) b.clear();
    f.particles.clear();
    // A hull this frame did not draw last time lets go of its points; the others keep their storage.
    for (auto it = f.hulls.begin(); it != f.hulls.end();) {
        // The batch still holds what this MeshFrame gathered when last filled. A hull that stops
        // being drawn is emptied by one clear and erased by the next, so entries with empty
        // batches can be present in between.
        if (it->second.batch.empty()) {
            it = f.hulls.erase(it);
        } else {
            it->second.batch.clear();
            ++it;
        }
    }
}

Batch& MeshBatches::hullBatch(const MeshRenderer& r) {
    const auto& points = r.hullPoints();
    // Keyed by the address of the points, so renderers that share them share a batch and a draw
    // call.
    MeshFrame::Hull& hull = frames_.gathering().hulls[points.get()];
    // Owning the points also keeps their address from being reused by another hull while it serves
    // as the key.
    if (!hull.points) hull.points = points;  // its GPU mesh is made on the GL thread
    return hull.batch;
}

void MeshBatches::gatherMesh(const MeshRenderer& r, float shadowDistance) {
    MeshFrame& f = frames_.gathering();
    Batch* batch = nullptr;
    switch (r.shape()) {
        case MeshShape::Box:
            batch = &f.primitives[0];
            break;
        case MeshShape::Sphere:
            batch = &f.primitives[1];
            break;
        case MeshShape::Cylinder:
            batch = &f.primitives[2];
            break;
        case MeshShape::Cone:
            batch = &f.primitives[3];
            break;
        case MeshShape::ConvexHull:
            // Fewer than four points enclose no volume. A null key must not get in either: a null
            // hull in BatchMesh means a primitive or the particles.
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
    // The lengths of the model's columns do not depend on rotation. A box scaled to 200 x 1 x 200
    // has an extent of 200, so with a shadowDistance of 60 it casts nothing.
    const bool casts = r.castShadows && extent <= shadowDistance;
    // Casting is tested first: a fully self-lit mesh that casts goes with the casters and is drawn
    // in the lit pass, not with the backdrop.
    if (casts)
        batch->casters.push_back(in);
    else if (r.material.selfLit >= 1.0f)
        batch->backdrop.push_back(in);
    else
        batch->others.push_back(in);
}

void MeshBatches::gatherParticles(const ParticleSystem& p) {
    for (const auto& particle : p.particles()) {
        const float life = std::clamp(1.0f - particle.age / particle.lifetime, 0.0f, 1.0f);
        // Shrinks from full size at birth to 0.3 of it at the end of life; halfway through, the
        // factor is 0.65.
        const float s = particle.size * (0.3f + 0.7f * life);
        // Tumble with age so the bits read as debris rather than pixels.
        Matrix4 model = glm::translate(Matrix4(1.0f), particle.position);
        model =
            glm::rotate(model, particle.age * 7.0f + particle.lifetime * 13.0f, Vector3(0.6f, 0.8f, 0.0f));
        model = glm::scale(model, Vector3(s));
        // Straight into `others`, so particles are lit but cast no shadows.
        frames_.gathering().particles.others.push_back(makeInstance(model, p.colour, 0.8f, 0.35f));
    }
}

// Call after everything is gathered and before handOver: the passes draw ranges of `instances`
// computed from the lists' sizes, so a later addition to a list would shift them.
void MeshBatches::fillInstances(const Vector3& eye, const Vector3& forward) {
    MeshFrame& f = frames_.gathering();
    f.instances.clear();
    f.forEachBatch([&](BatchMesh, Batch& b) {
        sortNearestFirst(b.casters, eye, forward);
        sortNearestFirst(b.others, eye, forward);
        sortNearestFirst(b.backdrop, eye, forward);
        // With an offset of 10, 3 casters, 2 others and 1 backdrop instance take 10 to 12, 13 to
        // 14 and 15, and the next batch starts at 16.
        b.offset = f.instances.size();
        f.instances.insert(f.instances.end(), b.casters.begin(), b.casters.end());
        f.instances.insert(f.instances.end(), b.others.begin(), b.others.end());
        f.instances.insert(f.instances.end(), b.backdrop.begin(), b.backdrop.end());
    });
}

bool MeshBatches::gatheredAsDrawn() {
    MeshFrame& a = frames_.gathering();
    MeshFrame& b = frames_.drawn();
    if (a.instances.size() != b.instances.size() || a.hulls.size() != b.hulls.size()) return false;
    // Order counts as well as content, so a camera move that changes the sorting makes the frames
    // differ.
    if (!a.instances.empty() &&
        std::memcmp(a.instances.data(), b.instances.data(), a.instances.size() * sizeof(Instance)) != 0)
        return false;
    // The same instances split into other batches draw other meshes.
    std::vector<std::array<size_t, 5>> layout;
    // The primitive's index and the particles flag need no entry: forEachBatch visits those five
    // batches first, in a fixed order, so position tells them apart.
    a.forEachBatch([&](BatchMesh mesh, const Batch& batch) {
        layout.push_back({reinterpret_cast<size_t>(mesh.hull), batch.casters.size(), batch.others.size(),
                          batch.backdrop.size(), batch.offset});
    });
    size_t i = 0;
    bool same = true;
    b.forEachBatch([&](BatchMesh mesh, const Batch& batch) {
        const std::array<size_t, 5> drawn{reinterpret_cast<size_t>(mesh.hull), batch.casters.size(),
                                          batch.others.size(), batch.backdrop.size(), batch.offset};
        // The index is checked before `layout` is read, as the drawn frame could have more
        // batches; the final count catches one that has fewer.
        same = same && i < layout.size() && layout[i] == drawn;
        ++i;
    });
    return same && i == layout.size();
}

template <class F>
void MeshBatches::forEachDrawn(F&& f) {
    frames_.drawn().forEachBatch([&](BatchMesh mesh, const Batch& b) {
        if (!mesh.hull) return f(primitives_[mesh.primitive], b);
        const auto it = hullMeshes_.find(mesh.hull);
        // A hull with no GPU copy is passed over, so upload must run before the passes.
        if (it != hullMeshes_.end()) f(it->second.mesh, b);
    });
}

void MeshBatches::upload() {
    const MeshFrame& f = frames_.drawn();
    for (const auto& [key, hull] : f.hulls) {
        HullMesh& cached = hullMeshes_[key];
        if (!cached.points) cached.points = hull.points;
        // The hull is computed once for each set of points, and again only if its mesh was pruned.
        if (!cached.mesh.uploaded()) cached.mesh = uploadMesh(convexHull(*hull.points));
        // Stamped before pruneHulls runs, so a hull of this frame is never old enough to go.
        cached.lastUsed = f.frame;
    }
    pruneHulls();
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (f.instances.size() > instanceCapacity_) {
        // At least doubles, so slow growth does not reallocate every frame: from 100, a need of
        // 120 gives 200, and a need of 500 gives 500.
        instanceCapacity_ = std::max(f.instances.size(), instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    if (!f.instances.empty())
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(f.instances.size() * sizeof(Instance)),
                        f.instances.data());
}

// Hull meshes unused for a few seconds and no longer referenced by any object, nor by a frame
// gathered, go.
void MeshBatches::pruneHulls() {
    const long frame = frames_.drawn().frame;
    if (frame < nextPrune_) return;
    nextPrune_ = frame + 120;
    for (auto it = hullMeshes_.begin(); it != hullMeshes_.end();) {
        // A count of one means only this cache still owns the points. Last used at frame 100, a
        // hull can go from frame 221 on, at the next prune that comes due.
        if (frame - it->second.lastUsed > 120 && it->second.points.use_count() == 1) {
            releaseMesh(it->second.mesh);
            it = hullMeshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void MeshBatches::bindInstances(size_t offset) {
    // Must come before the pointers are set: each glVertexAttribPointer records the buffer bound
    // at that moment into the bound vertex array.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const GLsizei stride = sizeof(Instance);
    const auto at = [&](size_t floats) {
        // Converts to bytes: an instance is 33 floats, or 132 bytes, so the colour (float 25) of
        // instance 2 is at 264 + 100 = 364.
        return reinterpret_cast<void*>(offset * sizeof(Instance) + floats * sizeof(float));
    };
    for (GLuint col = 0; col < 4; ++col)
        glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride, at(col * 4));
    for (GLuint row = 0; row < 3; ++row)
        glVertexAttribPointer(6 + row, 3, GL_FLOAT, GL_FALSE, stride, at(16 + row * 3));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(25));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(29));
}

void MeshBatches::drawLit(bool backdrop, int& drawCalls, int& instances) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    forEachDrawn([&](GpuMesh& mesh, const Batch& b) {
        const size_t count = backdrop ? b.backdrop.size() : b.lit();
        if (!count || !mesh.lit.indexCount) return;
        glBindVertexArray(mesh.lit.vao);
        // Casters and others lie side by side, so one call draws both; the backdrop starts right
        // after them.
        bindInstances(b.offset + (backdrop ? b.lit() : 0));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.lit.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        // The counters are added to, not reset, so a caller can total several passes.
        ++drawCalls;
        instances += static_cast<int>(count);
    });
}

void MeshBatches::drawCasters(int& drawCalls) {
    forEachDrawn([&](GpuMesh& mesh, const Batch& b) {
        if (b.casters.empty() || !mesh.shadow.indexCount) return;
        glBindVertexArray(mesh.shadow.vao);
        // Casters come first in the batch, so its offset is theirs.
        bindInstances(b.offset);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.shadow.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(b.casters.size()));
        ++drawCalls;
    });
}

}  // namespace platform::detail
