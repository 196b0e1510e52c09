// The shadow map of the sun and the pass that fills it.
#include "platform/render/detail/ShadowMap.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/detail/MeshBatches.h"
#include "platform/render/detail/Shaders.h"

namespace platform::detail {

// Draws the depth of the shadow casters, as seen from the sun, into a square texture that the GPU
// compares against when it is sampled. init() has to succeed before draw() can be used.
// lightViewProjection() makes no GL calls: it turns the frame's casters into the matrix that
// draw() later uploads. draw() may fill only a corner of the map and records that share, so
// lookups have to be scaled by drawnShare() to hit the drawn part.
bool ShadowMap::init() {
    program_ = buildProgram("shadow", shaders::shadowVertex, shaders::shadowFragment);
    if (!program_) return false;
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of a depth comparison instead of the depth; with linear
    // filtering, neighbouring results can blend into a softer edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // There is no colour attachment, so both colour buffers are switched off; some GL versions
    // would otherwise call the framebuffer incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) Log::error("renderer: the shadow map framebuffer is incomplete");
    return complete;
}

void ShadowMap::release() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &texture_);
    if (program_) glDeleteProgram(program_);
    // GL ignores deletion of name 0, so zeroing lets release() run twice.
    fbo_ = texture_ = program_ = 0;
}

Matrix4 ShadowMap::lightViewProjection(const RenderSettings& s, const CameraView& camera, MeshFrame& frame) {
    Vector3 lo(1e30f), hi(-1e30f);
    bool any = false;
    const float limit = s.shadowDistance;  // casters are no larger than this
    frame.forEachBatch([&](BatchMesh, const Batch& b) {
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
    // With no casters the bounds are still inverted, so the camera's position stands in for the
    // centre.
    Vector3 centre = any ? (lo + hi) * 0.5f : camera.position;
    // Half the box's diagonal plus a margin of 1: a 6 by 8 by 0 box gives 10 / 2 + 1 = 6.
    float radius = any ? glm::length(hi - lo) * 0.5f + 1.0f : limit * 0.5f;
    radius = std::min(radius, limit);
    const Vector3 dir = glm::normalize(s.sunDirection);
    // lookAt degenerates when the view direction is parallel to up, so a nearly vertical sun uses
    // z instead.
    const Vector3 up = std::abs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Matrix4 view = glm::lookAt(centre - dir * radius * 2.0f, centre, up);
    // With radius 6 the eye sits 12 from the centre, so the sphere covers depths 6 to 18, inside
    // the far plane at 24.
    const Matrix4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 4.0f);
    return proj * view;
}

void ShadowMap::draw(const Matrix4& lightViewProj, MeshBatches& batches, int& drawCalls, float scale) {
    // A scale of 0.5 gives side 512 and share 0.5; the clamp keeps at least one texel and never
    // exceeds the texture.
    const int side = std::clamp(static_cast<int>(std::lround(static_cast<float>(size) * scale)), 1, size);
    share_ = static_cast<float>(side) / static_cast<float>(size);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, side, side);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths away from the light, more on steep slopes, so that lit surfaces do not
    // shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uLightViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
    batches.drawCasters(drawCalls);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace platform::detail
