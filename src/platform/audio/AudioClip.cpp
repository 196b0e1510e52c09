// Clip names and the duration from a WAV file's header.
#include "platform/audio/AudioClip.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {
namespace {
// Builds the value lowest byte first, whatever the host's byte order: 44 AC 00 00 gives 44100.
// Each byte is widened before its shift, so a high top byte never lands in the sign bit of an int.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Seconds of sound in a RIFF/WAVE file: the data chunk's size over the format's byte rate; 0 if unreadable.
float wavDuration(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 12> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return 0.0f;
    if (std::string_view(reinterpret_cast<const char*>(head.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<const char*>(head.data()) + 8, 4) != "WAVE")
        return 0.0f;
    // Stays 0 until a format chunk is read, so a data chunk that comes first yields 0 instead of a
    // division by zero.
    std::uint32_t byteRate = 0;
    std::array<unsigned char, 8> chunk{};
    while (in.read(reinterpret_cast<char*>(chunk.data()), chunk.size())) {
        const std::string_view id(reinterpret_cast<const char*>(chunk.data()), 4);
        const std::uint32_t size = le32(chunk.data() + 4);
        if (id == "fmt " && size >= 16) {
            std::array<unsigned char, 16> fmt{};
            if (!in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) return 0.0f;
            byteRate = le32(fmt.data() + 8);
            // RIFF pads odd-sized chunks to an even length, and the pad byte is not counted in
            // size. An 18-byte format chunk leaves 2 bytes to skip, a 16-byte one none.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (id == "data") {
            // 176400 bytes at 88200 bytes a second last 2 seconds.
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.0f;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return 0.0f;
}

bool plainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}
}  // namespace

AudioClip AudioClip::load(std::string_view name) {
    if (!plainName(name)) {
        Log::error("AudioClip: '" + std::string(name) + "' is not a sound name (a file name under sounds/)");
        return {};
    }
    AudioClip clip{std::string(name)};
    // With an error code the file check reports failure instead of throwing. The clip then keeps
    // its name with duration 0, so it is not empty and can still be played and recorded.
    std::error_code ec;
    const auto path = Resources::root() / "sounds" / (std::string(name) + ".wav");
    if (std::filesystem::is_regular_file(path, ec)) clip.duration_ = wavDuration(path);
    return clip;
}

std::optional<std::filesystem::path> AudioClip::file() const {
    // Checked again because the public constructor accepts any string, and a default clip has an
    // empty name.
    if (!plainName(name_)) return std::nullopt;
    return Resources::resolve("sounds/" + name_, ".wav");
}

}  // namespace platform
