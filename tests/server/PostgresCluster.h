// A throwaway PostgreSQL cluster for tests: initdb in a temporary folder, the server on a free
// loopback port, run as the unprivileged "postgres" user when the tests run as root; stopped
// and removed with the object. available() is false where PostgreSQL is not installed.
#pragma once

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/ServerProcess.h"
#include "support/ScratchDir.h"

namespace topple::test {

// The constructor does all the setup, and each early return leaves started_ false, so stop() then
// does nothing. The tools run as blocking shell commands whose output is discarded, leaving the
// exit status as the sole sign of success. Databases share one server, and their URLs use the port
// picked at construction.
class PostgresCluster {
  public:
    PostgresCluster() {
        namespace fs = std::filesystem;
        std::error_code ec;
        if (fs::exists("/usr/lib/postgresql", ec))
            for (const auto& v : fs::directory_iterator("/usr/lib/postgresql", ec))
                if (fs::exists(v.path() / "bin/initdb")) bin_ = v.path() / "bin";
        if (bin_.empty()) return;
        const bool root = ::geteuid() == 0;
        if (root) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) return;
            // initdb refuses to run as root, so commands get this prefix, and the folder changes
            // owner so that postgres can create the data, log and socket in it.
            as_ = "runuser -u postgres -- ";
            ::chown(dir_.path().c_str(), pw->pw_uid, pw->pw_gid);
        }
        port_ = freeLoopbackPort();
        const std::string data = dir_.str() + "/data";
        if (!run(bin("initdb") + " -D " + data + " -A trust -U postgres --no-sync -E UTF8")) return;
        // With -w, pg_ctl returns once the server accepts connections or 30 seconds pass, so a
        // true started_ means ready for clients.
        started_ = run(bin("pg_ctl") + " -D " + data + " -l " + dir_.str() + "/log -w -t 30 -o \"-p " +
                       std::to_string(port_) + " -k " + dir_.str() +
                       " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200\" start");
    }
    ~PostgresCluster() { stop(); }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool available() const { return started_; }
    // A new empty database; its URL.
    std::string newDatabase() {
        // Counts up before use: topple1, then topple2, with no name repeated within a cluster.
        const std::string name = "topple" + std::to_string(++databases_);
        run(bin("createdb") + " -h 127.0.0.1 -p " + std::to_string(port_) + " -U postgres " + name);
        return url(name);
    }
    std::string url(const std::string& name) const {
        return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + name;
    }
    bool restart() {
        const std::string data = dir_.str() + "/data";
        // pg_ctl reuses the options of the last start, so the port and earlier URLs stay valid.
        return run(bin("pg_ctl") + " -D " + data + " -w -t 30 -m fast restart");
    }
    void stop() {
        if (!started_) return;
        // Immediate mode skips the shutdown checkpoint; the data is discarded anyway. Waiting
        // matters because dir_ is destroyed right after the destructor's body.
        run(bin("pg_ctl") + " -D " + dir_.str() + "/data -w -m immediate stop");
        started_ = false;
    }

  private:
    std::string bin(const char* tool) const { return as_ + (bin_ / tool).string(); }
    static bool run(const std::string& command) {
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }

    topple::testing::ScratchDir dir_;
    std::filesystem::path bin_;
    std::string as_;
    int port_ = 0;
    int databases_ = 0;
    bool started_ = false;
};

}  // namespace topple::test
