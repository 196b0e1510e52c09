// Resolves the data directory the way desktop programs do (XDG base directories).
#include "platform/storage/DataDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

fs::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return fs::current_path();
}

fs::path resolve(const fs::path& chosen) {
    if (!chosen.empty()) return chosen;
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules ask.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "topple";
    return homeDirectory() / ".local" / "share" / "topple";
}

}  // namespace

fs::path DataDirectory::get(const fs::path& chosen) {
    const fs::path directory = resolve(chosen);
    std::error_code ec;
    if (fs::is_directory(directory, ec)) return directory;
    // Only the leaf is ours to make private; parents such as ~/.local/share keep their usual mode.
    fs::create_directories(directory, ec);
    if (ec || !fs::is_directory(directory, ec)) {
        Log::error("data directory: cannot create " + directory.string() + (ec ? ": " + ec.message() : ""));
        return directory;
    }
    fs::permissions(directory, fs::perms::owner_all, fs::perm_options::replace, ec);
    return directory;
}

fs::path DataDirectory::locate(const fs::path& chosen) {
    return resolve(chosen);
}

}  // namespace platform
