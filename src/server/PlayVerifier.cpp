// Running the verifying child and reading its answer; see PlayVerifier.h.
#include "server/PlayVerifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>

extern char** environ;

namespace topple::server {
namespace {
// Writes the replay to a file only this process can read; empty path when it cannot.
std::filesystem::path writePlay(const std::filesystem::path& folder, const std::string& replay) {
    std::string pattern = (folder / "play-XXXXXX.replay.json").string();
    const int fd = ::mkstemps(pattern.data(), 12);
    if (fd < 0) return {};
    std::size_t done = 0;
    while (done < replay.size()) {
        const ssize_t n = ::write(fd, replay.data() + done, replay.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != replay.size()) {
        ::unlink(pattern.c_str());
        return {};
    }
    return pattern;
}

Verdict refused(std::string why) {
    Verdict v;
    v.error = std::move(why);
    return v;
}
}  // namespace

PlayVerifier::PlayVerifier(std::filesystem::path program, std::filesystem::path folder, int timeoutSeconds)
    : program_(std::move(program)), folder_(std::move(folder)), timeoutSeconds_(timeoutSeconds) {}

Verdict PlayVerifier::verify(const std::string& replay) const {
    const std::filesystem::path file = writePlay(folder_, replay);
    if (file.empty()) return refused("the server could not keep the play to verify it");
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::unlink(file.c_str());
        return refused("the server could not start the verification");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Nothing else of the server's goes with the child: its listening socket and its players'
    // connections are not close-on-exec, nor is a database connection another thread is just
    // opening. A child that outlived a killed server would otherwise keep its port taken and
    // its database sessions (and their locks) alive until it ends.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const std::string programText = program_.string(), fileText = file.string();
    std::string command = "verify-play";
    char* argv[] = {const_cast<char*>(programText.c_str()), command.data(),
                    const_cast<char*>(fileText.c_str()), nullptr};
    // The server blocks its stop signals for the thread that takes them and ignores SIGPIPE;
    // the child starts with the defaults, as any program would.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGINT, SIGTERM}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, programText.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        ::unlink(file.c_str());
        return refused("the server could not start the verification");
    }
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds_);
    bool overran = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || aborting_) {
            overran = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) < 0 && errno != EINTR)
            break;
        if (p.revents == 0) continue;
        char buf[4096];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        if (answer.size() < (1u << 16)) answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (overran) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::unlink(file.c_str());
    if (aborting_) {
        Verdict v = refused("the server stopped");
        v.aborted = true;
        return v;
    }
    if (overran) return refused("the play took too long to verify");
    const auto j = nlohmann::json::parse(answer, nullptr, false);
    if (!WIFEXITED(status) || !j.is_object() || !j.contains("verified"))
        return refused("the play could not be simulated");
    Verdict v;
    try {
        v.verified = j.value("verified", false);
        v.error = j.value("error", "");
        v.stage = j.value("stage", 0);
        v.stars = j.value("stars", 0);
        v.pieces = j.value("pieces", 0);
        v.lastShot = j.value("lastShot", false);
        v.playId = j.value("playId", "");
        v.buildings = j.value("buildings", 0);
    } catch (const nlohmann::json::exception&) {
        return refused("the play could not be simulated");
    }
    if (!v.verified && v.error.empty()) v.error = "the play does not verify";
    if (v.verified && v.playId.empty()) return refused("the play could not be simulated");
    return v;
}

}  // namespace topple::server
