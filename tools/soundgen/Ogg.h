// Mono OGG Vorbis files for the generated music: small enough to commit, streamed by the game.
#pragma once

#include <filesystem>
#include <vector>

namespace soundgen {

// Encodes samples (-1..1) at the given rate and Vorbis quality (-0.1..1) with a fixed stream
// serial, so the same samples give the same bytes; false when the file cannot be written.
bool writeOgg(const std::filesystem::path& path, const std::vector<float>& samples, int rate, float quality);

}  // namespace soundgen
