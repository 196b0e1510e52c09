// Screenshots shared by both renderers.
#include "platform/render/Renderer.h"

#include "platform/core/Log.h"

namespace platform {

bool Renderer::screenshot(const std::filesystem::path& path) const {
    // Asks the concrete renderer for its frame. NullRenderer returns an empty picture, so headless
    // runs end in the error below and write no file.
    const Picture image = lastFrame();
    if (image.empty()) {
        Log::error("screenshot: no frame was drawn (no OpenGL context in this run), " + path.string() +
                   " not written");
        return false;
    }
    return image.writePng(path);
}

}  // namespace platform
