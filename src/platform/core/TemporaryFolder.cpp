// std::filesystem::temp_directory_path throws when TMPDIR names nothing; a player's odd TMPDIR
// must cost them a line, not the replay viewer.
#include "platform/core/TemporaryFolder.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/core/Log.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Only an absolute path passes, so the result does not hang on the working directory. The
// error_code overload turns a failed lookup into false instead of an exception, and making an
// entry in a folder takes both write and search permission.
bool usable(const fs::path& dir) {
    std::error_code ec;
    return dir.is_absolute() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Shared by the whole process: exchange hands back the old value, so one caller alone logs the
// line even when several threads ask at once.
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
    // The empty path is the failure signal; the constructor and removeAbandoned both test for it.
    return {};
}

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    const fs::path under = base();
    if (under.empty()) {
        Log::error("temporary files: no folder to keep them in (TMPDIR, /tmp, /var/tmp and /dev/shm)");
        return;
    }
    // mkdtemp writes the final name over the six X's, so the pattern has to be a mutable string.
    std::string pattern = (under / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        Log::error("temporary files: cannot make a folder in " + under.string() + ": " +
                   std::strerror(errno));
        return;
    }
    // Set only after success, so the destructor deletes nothing this object did not make.
    path_ = pattern;
}

std::string TemporaryFolder::ownPrefix(const std::string& prefix) {
    return prefix + "-" + std::to_string(::getpid());
}

int TemporaryFolder::removeAbandoned(const std::string& prefix) {
    const fs::path under = base();
    if (under.empty()) return 0;
    const std::string start = prefix + "-";
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(under, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(start)) continue;
        // PID, a dash, and mkdtemp's six characters: nothing else is ours.
        const std::string rest = name.substr(start.size());
        const auto dash = rest.find('-');
        // For "4321-aB3xYz" the dash is at 4 and the size is 11, which is 4 + 7. The limit of ten
        // characters bounds the number built below.
        if (dash == std::string::npos || dash == 0 || dash > 10 || rest.size() != dash + 7) continue;
        long pid = 0;
        bool digits = true;
        for (std::size_t i = 0; i < dash; ++i) {
            if (rest[i] < '0' || rest[i] > '9') digits = false;
            pid = pid * 10 + (rest[i] - '0');
        }
        struct stat st {};
        // kill reads zero and negative numbers as process groups, so they must not get that far.
        // lstat reports a symbolic link as a link, which then fails the directory test.
        if (!digits || pid <= 0 || pid > 0x3fffffff || ::lstat(entry.path().c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // ESRCH alone says the owner is gone; a process of another user (EPERM) still runs.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        if (fs::remove_all(entry.path(), removeError) != static_cast<std::uintmax_t>(-1) && !removeError)
            ++removed;
    }
    return removed;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace platform
