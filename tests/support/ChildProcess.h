// Runs part of a test in a child process of its own, optionally as the unprivileged user
// "nobody": file modes bind only ordinary users (root reads a mode-000 file), and file locks
// bind only other processes.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace topple::testing {

struct Account {
    uid_t uid;
    gid_t gid;
};

// "nobody", when this process may become it (it runs as root); none otherwise.
inline std::optional<Account> nobodyAccount() {
    if (::geteuid() != 0) return std::nullopt;
    const passwd* entry = ::getpwnam("nobody");
    if (!entry) return std::nullopt;
    return Account{entry->pw_uid, entry->pw_gid};
}

// Forks; the child becomes `as` (when given), sends its standard error to `stderrFile` (when
// given), runs `body` and ends with its result, without running the parent's exit handlers.
// The child's exit code, or -1 when it did not end normally.
inline int runInChild(const std::function<int()>& body, std::optional<Account> as = std::nullopt,
                      const std::filesystem::path& stderrFile = {}) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (!stderrFile.empty()) {
            const int fd = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) ::dup2(fd, 2);
        }
        if (as && (::setgroups(0, nullptr) != 0 || ::setgid(as->gid) != 0 || ::setuid(as->uid) != 0))
            ::_exit(120);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives `path` and everything under it to `account` (for a child that runs as that user).
inline void giveTo(const std::filesystem::path& path, const Account& account) {
    if (::lchown(path.c_str(), account.uid, account.gid) != 0) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
        (void)::lchown(entry.path().c_str(), account.uid, account.gid);
}

}  // namespace topple::testing
