// Making, releasing and reading back the renderer's pictures.
#include "platform/render/detail/FrameTargets.h"

#include <string>

#include "platform/core/Log.h"

namespace platform::detail {
namespace {

// Allocates the framebuffers that frames are drawn into and reads the last finished one back into
// memory. Making the set first releases the old one, then builds the multisampled target if asked
// for and the two frame textures; the scaled picture waits until a smaller size is first set. One
// struct holds either renderbuffers or textures, so whoever releases a target must know which kind
// it is. The two functions that make a target leave framebuffer 0 bound and, on failure, leave the
// created names in the struct for the caller to release.
bool makeMultisampled(Target& t, int width, int height, int samples) {
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.colour);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

}  // namespace

// Overwrites the names in t without deleting them, so a target that is already made must be
// released first.
bool FrameTargets::makeTextureTarget(Target& t, int width, int height) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.colour);
    glGenTextures(1, &t.depth);
    const auto storage = [&](GLuint texture, GLint internal, GLenum format, GLenum type) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
        // With a single level and no mipmaps, GL's default minifying filter would leave the
        // texture incomplete and unreadable in a shader.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    // Unsized, so that the driver may keep the bytes in the order given: blue, green, red, alpha,
    // the order of a window's own buffer, which makes a copy into it a copy of memory.
    storage(t.colour, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE);
    storage(t.depth, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_FLOAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// The flag must match how the target was made, since textures and renderbuffers have separate
// names. GL ignores name 0 when deleting, so a target never made, or already released, can be
// passed.
void FrameTargets::releaseTarget(Target& t, bool textures) {
    GLuint images[] = {t.colour, t.depth};
    if (textures)
        glDeleteTextures(2, images);
    else
        glDeleteRenderbuffers(2, images);
    glDeleteFramebuffers(1, &t.fbo);
    t = {};
}

void FrameTargets::release() {
    releaseTarget(scene_, false);
    releaseTarget(scaled_, true);
    scaledWidth_ = scaledHeight_ = 0;
    for (Target& f : frames_) releaseTarget(f, true);
    // With -1 the next picture is (-1 + 1) % 2 = 0, so drawing starts again at the first.
    lastDrawn_ = -1;
}

bool FrameTargets::make(int width, int height, int& samples) {
    release();
    width_ = width, height_ = height;
    // Samples of 0 or 1 skip this target. On failure the caller's own count is set to 0, which
    // tells it to draw without one.
    if (samples > 1 && !makeMultisampled(scene_, width, height, samples)) {
        Log::info("renderer: no multisampling, drawing without it");
        samples = 0;
    }
    bool made = true;
    // Once one picture fails, the && keeps the next from being tried.
    for (Target& f : frames_) made = made && makeTextureTarget(f, width, height);
    if (!made)
        Log::error("renderer: cannot make " + std::to_string(width) + "x" + std::to_string(height) +
                   " pictures to draw into");
    return made;
}

bool FrameTargets::setScaledSize(int width, int height) {
    // Full size is recorded as 0 by 0, which turns the edge copying off but keeps the picture for
    // the next lower scale.
    if (width >= width_ && height >= height_) {
        scaledWidth_ = scaledHeight_ = 0;
        return true;
    }
    // A nonzero fbo is taken to mean the picture is ready, so a failed one has to be released here
    // for a later call to try again.
    if (!scaled_.fbo && !makeTextureTarget(scaled_, width_, height_)) {
        releaseTarget(scaled_, true);
        return false;
    }
    scaledWidth_ = width, scaledHeight_ = height;
    return true;
}

void FrameTargets::extendScaledEdges() const {
    if (!scaled_.fbo || scaledWidth_ <= 0) return;
    const int w = scaledWidth_, h = scaledHeight_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaled_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scaled_.fbo);
    // Within one picture the two rectangles must not overlap: they are a pixel apart.
    glBlitFramebuffer(w - 1, 0, w, h, w, 0, w + 1, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Must follow the column copy, because it is one pixel wider and fills the corner from it.
    // With w = 4 and h = 3, the first blit fills column 4 in rows 0 to 2, and this one copies row
    // 2, columns 0 to 4, into row 3.
    glBlitFramebuffer(0, h - 1, w + 1, h, 0, h, w + 1, h + 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Needs a drawn frame: before the first one lastDrawn_ is -1, which is no index, so any() has to
// be true.
Picture FrameTargets::read() const {
    Picture image;
    image.width = width_;
    image.height = height_;
    image.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frames_[static_cast<size_t>(lastDrawn_)].fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Makes the picture opaque whatever alpha the drawing left: bytes 3, 7, 11 and so on are the
    // alphas.
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace platform::detail
