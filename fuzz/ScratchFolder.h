// A fuzzer's scratch folder, one per process: under TOPPLE_FUZZ_SCRATCH when scripts/fuzz gives a
// parent (it removes that one after a crashed run), else on a RAM disk where there is one, else in
// the usual temporary folder; removed as the run ends (libFuzzer ends a timed run with exit).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/TemporaryFolder.h"

namespace topple::fuzz {

namespace detail {
inline std::filesystem::path& scratchPath() {
    static std::filesystem::path path;
    return path;
}
inline void removeScratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratchPath(), ec);
}
}  // namespace detail

// Made on the first call; `name` tells the fuzzers' folders apart.
inline const std::filesystem::path& scratchFolder(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path& path = detail::scratchPath();
    if (path.empty()) {
        std::error_code ec;
        const char* parent = std::getenv("TOPPLE_FUZZ_SCRATCH");
        const fs::path base = parent && *parent                  ? fs::path(parent)
                              : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                 : platform::TemporaryFolder::base();
        path = base / ("topple-fuzz-" + name + "-" + std::to_string(::getpid()));
        fs::create_directories(path, ec);
        std::atexit(detail::removeScratch);
    }
    return path;
}

}  // namespace topple::fuzz
