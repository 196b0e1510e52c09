// Mono 16-bit PCM WAV files for the generated sounds.
#pragma once

#include <filesystem>
#include <vector>

namespace soundgen {

// Writes samples (-1..1, clipped) at the given rate; false when the file cannot be written.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int rate);

}  // namespace soundgen
