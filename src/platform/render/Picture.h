// A picture in memory, 8-bit RGBA, first row at the top: screenshots and pixel checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at x from the left and y from the BOTTOM (the engine's screen convention).
    std::uint32_t pixel(int x, int y) const;
    // Writes a PNG; false with one error line when the file cannot be written.
    bool writePng(const std::filesystem::path& path) const;
};

}  // namespace platform
