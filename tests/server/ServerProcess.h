// A real games server for tests: `topple server` started as a process on a free loopback port
// over a database of the test's, stopped (and killed if it must be) when the object goes.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

extern char** environ;

namespace topple::test {

class ServerProcess {
  public:
    // Starts the server; port() is 0 when it did not come up within a few seconds.
    ServerProcess(const std::string& db, const std::filesystem::path& log,
                  std::vector<std::string> extra = {}, int port = 0)
        : log_(log) {
        std::vector<std::string> args = {
            TOPPLE_BINARY, "server", "--listen", "127.0.0.1:" + std::to_string(port), "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (log.string() + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, TOPPLE_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (pid_ > 0 && port_ == 0 && std::chrono::steady_clock::now() < until) {
            std::ifstream in(log);
            std::string line;
            while (std::getline(in, line)) {
                const auto at = line.find("listening on http://127.0.0.1:");
                if (at != std::string::npos) port_ = std::atoi(line.c_str() + at + 30);
            }
            if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // SIGTERM, then SIGKILL after a few seconds; the exit status.
    int stop() { return end(SIGTERM); }
    // As a crash would: no chance to tidy up.
    int kill() { return end(SIGKILL); }

    std::string errors() const {
        std::ifstream in(log_.string() + ".err");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    int end(int signalNumber) {
        if (pid_ <= 0) return status_;
        ::kill(pid_, signalNumber);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        status_ = status;
        return status;
    }

    std::filesystem::path log_;
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = 0;
};

// A loopback port nothing listens on at the moment.
inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// One HTTP exchange with a server, its status and its JSON body.
struct Answer {
    int status = 0;  // 0: no answer
    nlohmann::json body;
};

inline Answer call(int port, const std::string& method, const std::string& path, const std::string& body = {},
                   const std::string& token = {}) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(120, 0);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result r = method == "POST" ? client.Post(path.c_str(), headers, body, "application/json")
                                         : client.Get(path.c_str(), headers);
    Answer a;
    if (!r) return a;
    a.status = r->status;
    a.body = nlohmann::json::parse(r->body, nullptr, false);
    return a;
}

}  // namespace topple::test
