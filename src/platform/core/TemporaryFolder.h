// A private folder for files a command needs only while it runs (a replay's throwaway save, a
// bot stage's data), made under the system's temporary folder and removed with the object.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

class TemporaryFolder {
  public:
    // Made with mode 0700 under base(). When none can be made, path() is empty and one error line
    // says why.
    explicit TemporaryFolder(const std::string& prefix);
    // Removes the folder and everything in it.
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    explicit operator bool() const { return !path_.empty(); }

    // A folder named PREFIX-PID-XXXXXX after this process, so that removeAbandoned() can tell
    // whether its owner still runs.
    static std::string ownPrefix(const std::string& prefix);
    // Removes the folders under base() that ownPrefix(prefix) made for processes that no longer
    // run: what a program killed before it could tidy up left behind. Only the user's own
    // folders are touched, and none is followed through a symbolic link. How many went.
    static int removeAbandoned(const std::string& prefix);

    // $TMPDIR when it names a folder one can write in, else the first such of /tmp, /var/tmp and
    // /dev/shm; a TMPDIR passed over gets one info line, the first time it is. Never throws.
    static std::filesystem::path base();

  private:
    std::filesystem::path path_;
};

}  // namespace platform
