// The presenter: a thread with a context of its own that shows each drawn frame.
#include "platform/render/detail/Presenter.h"

#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/detail/WindowHandle.h"

namespace platform::detail {
namespace {
constexpr const char* presenting = "the showing of frames";

// Another context's commands are not ordered with this one's: wait until the picture is
// rasterised whole. The drawing thread flushed them, so nothing here needs flushing.
void waitUntilDrawn(GLsync drawn) {
    while (glClientWaitSync(drawn, 0, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
    }
    glDeleteSync(drawn);
}
}  // namespace

void Presenter::makeContext() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool llvmpipe = name && std::strstr(name, "llvmpipe");
    context_ = createSharedContext(window_.window, window_.context, presenting);
    way_ = !context_ ? Way::drawingThread : llvmpipe ? Way::xImage : Way::glSwap;
    if (way_ != Way::xImage) return;
    std::string whyNot;
    if (image_.open(window_.window, whyNot)) return;
    Log::info("renderer: the drawing thread shows its frames itself, " + whyNot);
    dropContext();
}

void Presenter::start() {
    if (context_ && !thread_.start(window_.window, context_, presenting, "topple-present")) dropContext();
}

void Presenter::dropContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    image_.close();
    way_ = Way::drawingThread;
}

void Presenter::stop() {
    if (readFramebuffer_)
        thread_.call([this] {
            const std::lock_guard turn(commands_);
            glDeleteFramebuffers(1, &readFramebuffer_);
            readFramebuffer_ = 0;
        });
    thread_.stop();
    dropContext();
}

void Presenter::finish() {
    if (way_ == Way::xImage)
        thread_.call([this] { image_.sync(); });
    else
        thread_.finish();
}

std::string Presenter::way() const {
    switch (way_) {
        case Way::glSwap:
            return "frames swapped by a thread of their own";
        case Way::xImage:
            return "frames put into the window through X by a thread of their own";
        case Way::drawingThread:
            break;
    }
    return "frames shown by the drawing thread";
}

void Presenter::show(GLuint colour, int width, int height) {
    if (!window_.window) return;
    GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // the rasteriser starts on this frame now
    if (way_ == Way::xImage) {
        thread_.post([this, drawn, colour, w = width, h = height] {
            image_.sync();  // the server has copied the frame before out of the memory filled next
            waitUntilDrawn(drawn);
            std::uint8_t* pixels = image_.pixels(w, h);
            if (!pixels) return;
            {
                const std::lock_guard turn(commands_);
                // The picture is laid out as the window's memory is (top row first, in its byte
                // order), so reading it is a copy of memory.
                if (!readFramebuffer_) glGenFramebuffers(1, &readFramebuffer_);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
                glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glPixelStorei(GL_PACK_ROW_LENGTH, image_.rowLength());
                glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
                // Let go of the picture: the drawing context may delete it.
                glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            }
            image_.put();
        });
        return;
    }
    thread_.post([this, drawn, colour, w = width, h = height] {
        waitUntilDrawn(drawn);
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
