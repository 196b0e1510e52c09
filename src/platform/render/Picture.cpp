// PNG output through stb_image_write (its code lives in the system's libstb).
#include "platform/render/Picture.h"

#include <stb/stb_image_write.h>

#include "platform/core/Log.h"

namespace platform {

std::uint32_t Picture::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Rows are stored from the top down, so y is flipped: in a picture 100 high, y = 0 reads row
    // 99. Each pixel takes four bytes.
    const size_t i =
        (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    // Red ends up in the highest byte and alpha in the lowest, so opaque red reads 0xFF0000FF.
    return (std::uint32_t(rgba[i]) << 24) | (std::uint32_t(rgba[i + 1]) << 16) |
           (std::uint32_t(rgba[i + 2]) << 8) | std::uint32_t(rgba[i + 3]);
}

bool Picture::writePng(const std::filesystem::path& path) const {
    // The PNG writer reads width * height * 4 bytes without knowing the buffer's length, so a
    // shorter buffer is refused first.
    if (empty() || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        Log::error("screenshot: no picture to write to " + path.string());
        return false;
    }
    if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::error("screenshot: cannot write " + path.string());
        return false;
    }
    Log::info("screenshot: wrote " + path.string());
    return true;
}

}  // namespace platform
