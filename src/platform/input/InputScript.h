// Scripted input files: JSON lines, each a time ("frame": N or "t": real seconds) and one action.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/Key.h"

namespace platform {

class InputScript {
  public:
    enum class Action { Pointer, Press, Release, Aim, Click, Key, Stick, Text, Drop };

    struct Entry {
        int line = 0;               // 1-based line of the file, for messages
        std::optional<long> frame;  // due at this frame (the first frame is 1) ...
        std::optional<double> t;    // ... or once this much real time has passed
        Action action = Action::Press;
        Vector3 value{0.0f};   // pointer (x, y), stick (x, y) or aim point (x, y, z)
        std::string path;      // click: object path; text: what is typed; drop: the file
        Key key = Key::Space;  // a key, or a pad button as its pad key
    };

    // Parses the text of a file. On the first fault returns nothing and sets `error` to
    // "line N: what is wrong". Blank lines are skipped.
    static std::optional<std::vector<Entry>> parse(std::string_view text, std::string& error);
    // A script longer than this is refused unread (a long scripted run is a few tens of kB).
    static constexpr std::uintmax_t maxFileBytes = 4 * 1024 * 1024;

    // Reads and parses a file; a missing, oversized or malformed file is one error line naming it.
    static std::optional<std::vector<Entry>> load(const std::filesystem::path& file);
};

}  // namespace platform
