// The cached backdrop picture: redrawn when its inputs change, laid under each frame.
#include "platform/render/detail/BackdropCache.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>

#include "platform/render/detail/MeshBatches.h"
#include "platform/render/detail/Shaders.h"

namespace platform::detail {

bool BackdropCache::init() {
    skyProgram_ = buildProgram("sky", shaders::screenVertex, shaders::skyFragment);
    layProgram_ = buildProgram("backdrop", shaders::screenVertex, shaders::backdropFragment);
    if (!skyProgram_ || !layProgram_) return false;
    glUseProgram(layProgram_);
    glUniform1i(glGetUniformLocation(layProgram_, "uColour"), 0);
    glUniform1i(glGetUniformLocation(layProgram_, "uDepth"), 1);
    glUseProgram(0);
    glGenVertexArrays(1, &emptyVao_);
    return true;
}

void BackdropCache::release() {
    releaseTarget();
    glDeleteVertexArrays(1, &emptyVao_);
    for (GLuint p : {skyProgram_, layProgram_})
        if (p) glDeleteProgram(p);
    skyProgram_ = layProgram_ = emptyVao_ = 0;
}

bool BackdropCache::make(int width, int height) {
    releaseTarget();
    width_ = madeWidth_ = width, height_ = madeHeight_ = height;
    return FrameTargets::makeTextureTarget(picture_, width, height);
}

void BackdropCache::setSize(int width, int height) {
    width_ = std::min(width, madeWidth_), height_ = std::min(height, madeHeight_);
}

void BackdropCache::releaseTarget() {
    FrameTargets::releaseTarget(picture_, true);
    drawnKey_.clear();
}

Vector3 BackdropCache::skyTop(const RenderSettings& s, const CameraView& camera) {
    return camera.hasCamera ? camera.background : s.skyTop;
}

Vector3 BackdropCache::skyHorizon(const RenderSettings& s, const CameraView& camera) {
    return camera.hasCamera ? glm::mix(camera.background, Vector3(1.0f), s.horizonPaling) : s.skyHorizon;
}

void BackdropCache::gatherInputs(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj,
                                 MeshFrame& frame) {
    std::vector<std::uint32_t>& key = frameKeys_.gathering();
    key.clear();
    const auto add = [&](const float* f, size_t n) {
        for (size_t i = 0; i < n; ++i) key.push_back(std::bit_cast<std::uint32_t>(f[i]));
    };
    add(&viewProj[0][0], 16);
    const Vector3 top = skyTop(s, camera), horizon = skyHorizon(s, camera);
    const float view[] = {
        camera.position.x, camera.position.y, camera.position.z, top.r,      top.g,         top.b,
        horizon.r,         horizon.g,         horizon.b,         s.fogStart, s.fogDistance, s.fogStrength};
    add(view, std::size(view));
    frame.forEachBatch([&](BatchMesh mesh, const Batch& b) {
        if (b.backdrop.empty()) return;
        const auto hull = reinterpret_cast<std::uintptr_t>(mesh.hull);
        key.insert(key.end(),
                   {static_cast<std::uint32_t>(mesh.primitive), static_cast<std::uint32_t>(hull),
                    static_cast<std::uint32_t>(hull >> 32), static_cast<std::uint32_t>(mesh.particles),
                    static_cast<std::uint32_t>(b.backdrop.size())});
        for (const Instance& in : b.backdrop) add(in.model, sizeof(Instance) / sizeof(float));
    });
}

// Drawn after the meshes at the far plane, so only pixels that show sky are shaded.
void BackdropCache::drawSky(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // one screen-covering triangle, whichever way the view winds it
    glUseProgram(skyProgram_);
    const Matrix4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInverseViewProj"), 1, GL_FALSE, &inverse[0][0]);
    const Vector3 top = skyTop(s, camera), horizon = skyHorizon(s, camera);
    glUniform3fv(glGetUniformLocation(skyProgram_, "uTop"), 1, &top[0]);
    glUniform3fv(glGetUniformLocation(skyProgram_, "uHorizon"), 1, &horizon[0]);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Painted scenery and sky cost one copy a frame instead of being shaded again. A framebuffer blit
// where it can: a screen-covering pass that writes depth from its fragment shader is a shaded,
// depth-writing pixel each for a software rasteriser, a blit a plain copy of both pictures.
// Multisampled targets take the screen-covering pass, since a blit cannot write samples.
void BackdropCache::draw(const RenderSettings& s, const CameraView& camera, const Matrix4& viewProj,
                         GLuint target, bool multisampled, MeshBatches& batches, GLuint litProgram,
                         GLuint shadowTexture, int& drawCalls, int& instances, int& redraws) {
    // The size is the one this frame draws at, set on this thread after the inputs were gathered.
    std::vector<std::uint32_t>& frameKey = frameKeys_.drawn();
    if (frameKey != drawnKey_ || drawnWidth_ != width_ || drawnHeight_ != height_) {
        glBindFramebuffer(GL_FRAMEBUFFER, picture_.fbo);
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        batches.drawLit(true, drawCalls, instances);
        drawSky(s, camera, viewProj);
        ++drawCalls;
        glUseProgram(litProgram);
        std::swap(drawnKey_, frameKey);
        drawnWidth_ = width_, drawnHeight_ = height_;
        ++redraws;
    }
    if (!multisampled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_,
                          GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, width_, height_);
        glUseProgram(litProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width_, height_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glUseProgram(layProgram_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, picture_.depth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture_.colour);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);  // it is drawn into again when the backdrop changes
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    // The lit program reads the shadow map from unit 0.
    glUseProgram(litProgram);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
}

}  // namespace platform::detail
