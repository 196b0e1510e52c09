// A tmpfs of 600 kB under a scratch folder, unmounted with the object, for tests of a full or
// read-only disk; `mounted()` is false where the machine does not allow mounting (as an ordinary
// user), and those tests skip.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ScratchDir.h"

namespace topple::testing {

class SmallDisk {
  public:
    SmallDisk() : path_(scratch_ / "disk") {
        std::filesystem::create_directories(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=600k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }
    std::string dataDir() const { return " --data-dir " + path_.string(); }
    void fill() {
        std::ofstream out(path_ / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (out.write(block.data(), block.size())) {
        }
    }
    // Gives back `bytes` of the filler, so that only that much is free.
    void leaveFree(std::uintmax_t bytes) {
        std::filesystem::resize_file(path_ / "filler", std::filesystem::file_size(path_ / "filler") - bytes);
    }
    void empty() { std::filesystem::remove(path_ / "filler"); }
    bool remount(bool readOnly) {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0),
                       "size=600k") == 0;
    }

  private:
    ScratchDir scratch_;
    std::filesystem::path path_;
    bool mounted_ = false;
};

}  // namespace topple::testing
