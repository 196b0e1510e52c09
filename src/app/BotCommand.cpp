// Each stage runs in a child process of its own: the engine keeps one application per process,
// and a stage that crashed would otherwise take the whole run with it.
#include "app/BotCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bot/StageBot.h"
#include "catalogue/HandleStages.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TemporaryFolder.h"

namespace topple::app {
namespace {
struct Child {
    pid_t pid;
    int fd;
    int stage;
    std::string output;
};

// Runs in the child: plays the stage and writes its result as one JSON line.
[[noreturn]] void playInChild(int stage, std::uint64_t seed, BotPlayer player, int fd) {
    // TOPPLE_BOT_LOG=1 keeps each stage's log on standard error, to follow what the bot did.
    platform::Log::setEcho(std::getenv("TOPPLE_BOT_LOG") != nullptr);
    BotResult result;
    {
        const platform::TemporaryFolder dir("topple-bot");
        if (dir) {
            result = playStage(stage, seed, dir.path(), player);
        } else {
            result.stage = stage;
            result.notPlayed = "no temporary folder to play it in";
        }
    }
    const std::string line = platform::JsonText::of(result.toJson()) + "\n";
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = write(fd, line.data() + done, line.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

// The child has written its one line (well under a pipe's buffer) before it exited.
nlohmann::json collect(Child& child, int status) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(child.fd, buffer, sizeof buffer)) > 0)
        child.output.append(buffer, static_cast<size_t>(n));
    close(child.fd);
    auto parsed = nlohmann::json::parse(child.output, nullptr, false);
    if (parsed.is_discarded() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        BotResult shell;
        shell.stage = child.stage;
        nlohmann::json failed = shell.toJson();
        failed["error"] = WIFSIGNALED(status)
                              ? "the stage's process was killed by signal " + std::to_string(WTERMSIG(status))
                              : "the stage's process failed";
        return failed;
    }
    return parsed;
}
}  // namespace

int runBot(const std::vector<int>& stages, int jobs, bool json, std::uint64_t seed, BotPlayer player) {
    std::map<int, nlohmann::json> results;
    std::vector<Child> running;
    size_t next = 0;
    // Where the stages keep their saves, said once here rather than by every stage's process.
    (void)platform::TemporaryFolder::base();
    std::fflush(nullptr);  // children must not repeat what the parent has buffered
    while (next < stages.size() || !running.empty()) {
        while (next < stages.size() && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (pipe(fds) != 0) {
                std::cerr << "topple: bot: cannot start a process: " << std::strerror(errno) << "\n";
                return 1;
            }
            const int stage = stages[next++];
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                playInChild(stage, seed, player, fds[1]);
            }
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                std::cerr << "topple: bot: cannot start a process: " << std::strerror(errno) << "\n";
                return 1;
            }
            running.push_back({pid, fds[0], stage, {}});
        }
        // Collect whichever child finishes first; the others keep working meanwhile.
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        const auto it =
            std::find_if(running.begin(), running.end(), [&](const Child& c) { return c.pid == done; });
        if (it == running.end()) continue;
        Child child = std::move(*it);
        running.erase(it);
        results[child.stage] = collect(child, status);
        if (!json) {
            const auto& r = results[child.stage];
            if (r.contains("error"))
                std::cerr << "stage " << child.stage << ": FAILED (" << r["error"].get<std::string>()
                          << ")\n";
            else if (!r.value("played", true))
                std::cerr << "stage " << child.stage << ": NOT PLAYED ("
                          << r.value("notPlayed", std::string()) << ")\n";
            else
                std::cerr << "stage " << child.stage << ": " << (r.value("won", false) ? "won" : "LOST")
                          << " with " << r.value("shots", 0) << " shots, " << r.value("stars", 0)
                          << " stars\n";
        }
    }
    nlohmann::json out = {
        {"player", botPlayerName(player)}, {"seed", seed}, {"stages", nlohmann::json::array()}};
    int lost = 0, failed = 0, notPlayed = 0;
    for (int stage : stages) {
        out["stages"].push_back(results[stage]);
        if (!results[stage].value("won", false)) ++lost;
        if (results[stage].contains("error")) ++failed;
        if (!results[stage].value("played", true)) ++notPlayed;
    }
    const std::size_t won = stages.size() - static_cast<std::size_t>(lost);
    if (json) {
        std::cout << platform::JsonText::of(out, 2) << "\n";
    } else {
        std::cout << won << " of " << stages.size() << " stages won";
        if (notPlayed > 0) std::cout << ", " << notPlayed << " not played";
        if (failed > 0) std::cout << ", " << failed << " failed";
        std::cout << "\n";
    }
    // Scripts tell a useful run by the exit code: nothing won, or a stage whose process died, is a failure.
    return won > 0 && failed == 0 ? 0 : 1;
}

}  // namespace topple::app
