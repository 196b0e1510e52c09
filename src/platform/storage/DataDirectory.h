// Where the game keeps its files: the progress store, the games service's file, the analytics log.
#pragma once

#include <filesystem>

namespace platform {

class DataDirectory {
  public:
    // The directory chosen (--data-dir) when not empty, else $XDG_DATA_HOME/topple (when
    // absolute), else ~/.local/share/topple. Created with mode 0700 when missing; a directory that
    // cannot be created gives one error line, and the path is still returned so that opening files
    // in it fails. The choice is the caller's to keep (a run keeps it for its life).
    static std::filesystem::path get(const std::filesystem::path& chosen = {});
    // The same directory without creating it, for readers that must leave the disk as it is.
    static std::filesystem::path locate(const std::filesystem::path& chosen = {});

    DataDirectory() = delete;
};

}  // namespace platform
