// Where the game keeps its files: the progress store, the games service's file, the analytics log.
#pragma once

#include <filesystem>

namespace platform {

class DataDirectory {
  public:
    // The directory chosen by --data-dir, else $XDG_DATA_HOME/topple (when absolute), else
    // ~/.local/share/topple. Created with mode 0700 when missing; a directory that cannot be
    // created gives one error line, and the path is still returned so that opening files in it fails.
    static std::filesystem::path get();
    // The same directory without creating it, for readers that must leave the disk as it is.
    static std::filesystem::path locate();
    // Set by the program from --data-dir; an empty path restores the default.
    static void setOverride(const std::filesystem::path& directory);

    DataDirectory() = delete;
};

}  // namespace platform
