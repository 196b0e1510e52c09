// The presenter: a thread with a context of its own that shows each drawn frame.
#include "platform/render/detail/Presenter.h"

#include "platform/render/detail/WindowHandle.h"

namespace platform::detail {
namespace {
constexpr const char* presenting = "the showing of frames";
}

void Presenter::makeContext() {
    context_ = createSharedContext(window_.window, window_.context, presenting);
}

void Presenter::start() {
    if (context_ && !thread_.start(window_.window, context_, presenting, "topple-present")) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
}

void Presenter::stop() {
    thread_.stop();
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
}

void Presenter::show(GLuint colour, int width, int height) {
    if (!window_.window) return;
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // the rasteriser starts on this frame now
    thread_.post([this, drawn, colour, w = width, h = height] {
        // Another context's commands are not ordered with this one's: wait until the
        // picture is rasterised whole.
        GLsync fence = drawn;
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(fence);
        // Framebuffers are not shared between contexts, so the presenter reads the
        // picture through one of its own. The picture is laid out as the window's buffer is
        // (top row first, in its byte order): read from its last row up, the blit turns
        // nothing over and a software rasteriser copies memory instead of shading each pixel.
        GLuint read = 0;
        glGenFramebuffers(1, &read);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, h, w, 0, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &read);
        SDL_GL_SwapWindow(window_.window);
    });
}

}  // namespace platform::detail
