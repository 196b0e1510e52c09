// The presenter: a thread with a context of its own that shows each drawn frame.
#include "platform/render/detail/Presenter.h"

#include <algorithm>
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
    if (!context_) return;
    if (!thread_.start(window_.window, context_, presenting, "topple-present")) return dropContext();
    if (way_ == Way::xImage) thread_.post([this] { showHandedOver(); });
}

void Presenter::dropContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    image_.close();
    way_ = Way::drawingThread;
}

void Presenter::stop() {
    if (way_ == Way::xImage) {
        {
            const std::lock_guard lock(framesMutex_);
            stopping_ = true;
        }
        framesChanged_.notify_all();
    }
    thread_.stop();
    stopping_ = false;
    dropContext();
}

void Presenter::finish() {
    if (way_ != Way::xImage) return thread_.finish();
    const LetGoOfCommands waiting;  // the frames still to show are read holding it
    std::unique_lock lock(framesMutex_);
    framesChanged_.wait(lock, [&] { return frames_.empty() && !showing_; });
}

void Presenter::waitUntilFree(GLuint colour) {
    if (way_ != Way::xImage) return;  // the other ways are done with a picture before the next
    const LetGoOfCommands waiting;
    std::unique_lock lock(framesMutex_);
    framesChanged_.wait(lock, [&] {
        return std::none_of(frames_.begin(), frames_.end(),
                            [&](const Frame& f) { return f.colour == colour; });
    });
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
        {
            const std::lock_guard lock(framesMutex_);
            frames_.push_back({drawn, colour, width, height});
        }
        framesChanged_.notify_all();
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

void Presenter::showHandedOver() {
    for (;;) {
        Frame frame{};
        {
            std::unique_lock lock(framesMutex_);
            framesChanged_.wait(lock, [&] { return !frames_.empty() || stopping_; });
            if (frames_.empty()) break;
            frame = frames_.front();
            showing_ = true;
        }
        showThroughX(frame);
        {
            const std::lock_guard lock(framesMutex_);
            showing_ = false;
        }
        framesChanged_.notify_all();
    }
    const std::lock_guard turn(commands_);
    if (readFramebuffer_) glDeleteFramebuffers(1, &readFramebuffer_);
    readFramebuffer_ = 0;
}

// Reads the picture in turn with the drawing thread, which may draw into it again once it is
// read, then has the X server put it into the window while the next frame is drawn.
void Presenter::showThroughX(const Frame& frame) {
    waitUntilDrawn(frame.drawn);
    std::uint8_t* pixels = image_.pixels(frame.width, frame.height);
    if (pixels) {
        const std::lock_guard turn(commands_);
        // The picture is laid out as the window's memory is (top row first, in its byte
        // order), so reading it is a copy of memory.
        if (!readFramebuffer_) glGenFramebuffers(1, &readFramebuffer_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame.colour, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, image_.rowLength());
        glReadPixels(0, 0, frame.width, frame.height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        // Let go of the picture: the drawing context may delete it.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
    {
        const std::lock_guard lock(framesMutex_);
        frames_.pop_front();
    }
    framesChanged_.notify_all();
    if (!pixels) return;
    image_.put();
}

}  // namespace platform::detail
