// Keeps what the game writes in its data folder inside it: a file or folder there that is a
// symbolic link is followed only while it leads to somewhere inside the same folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class FolderBoundary {
  public:
    // Nothing when `path`, with every link on its way followed (a dangling one too), names a place
    // inside `folder`, existing or not; otherwise a clause for an error line saying where it
    // leads ("is a link to /etc/passwd, outside /home/me/.local/share/topple"). Never throws.
    static std::optional<std::string> leaves(const std::filesystem::path& folder,
                                             const std::filesystem::path& path);

    FolderBoundary() = delete;
};

}  // namespace platform
