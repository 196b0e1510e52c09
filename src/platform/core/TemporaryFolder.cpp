// std::filesystem::temp_directory_path throws when TMPDIR names nothing; a player's odd TMPDIR
// must cost them a line, not the replay viewer.
#include "platform/core/TemporaryFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/core/Log.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

bool usable(const fs::path& dir) {
    std::error_code ec;
    return dir.is_absolute() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::atomic<bool> toldOfTmpdir{false};
}  // namespace

fs::path TemporaryFolder::base() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir && *tmpdir && usable(tmpdir)) return tmpdir;
    for (const char* fallback : {"/tmp", "/var/tmp", "/dev/shm"}) {
        if (!usable(fallback)) continue;
        if (tmpdir && *tmpdir && !toldOfTmpdir.exchange(true))
            Log::info(std::string("temporary files: TMPDIR=") + tmpdir +
                      " is no folder this program can write in; using " + fallback);
        return fallback;
    }
    return {};
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    const fs::path under = base();
    if (under.empty()) {
        Log::error("temporary files: no folder to keep them in (TMPDIR, /tmp, /var/tmp and /dev/shm)");
        return;
    }
    std::string pattern = (under / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        Log::error("temporary files: cannot make a folder in " + under.string() + ": " +
                   std::strerror(errno));
        return;
    }
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace platform
