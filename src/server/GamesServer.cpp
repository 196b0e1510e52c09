// The HTTP front end of the games server; see GamesServer.h.
#include "server/GamesServer.h"

#include <httplib.h>
#include <signal.h>
#include <stdlib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "platform/core/TemporaryFolder.h"

#include "server/GamesApi.h"
#include "server/GamesStore.h"
#include "server/PlayVerifier.h"
#include "server/VerifierPool.h"

namespace topple::server {
namespace {
bool splitAddress(const std::string& listen, std::string& host, int& port) {
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string digits = listen.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return false;
    port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    return port <= 65535;
}

// The folder of plays being verified, removed when the server ends. It is named after the
// server's process, so that the folder of a server killed before it could tidy up is removed
// by the next one to start.
struct WorkFolder {
    static std::string name() {
        platform::TemporaryFolder::removeAbandoned("topple-server");
        return platform::TemporaryFolder::ownPrefix("topple-server");
    }
    platform::TemporaryFolder folder{name()};
    const std::filesystem::path& path = folder.path();
};
}  // namespace

int GamesServer::run(const ServerConfig& config) {
    std::string host;
    int port = 0;
    if (!splitAddress(config.listen, host, port)) {
        std::cerr << "topple server: --listen: expected HOST:PORT, e.g. 127.0.0.1:8035\n";
        return 2;
    }
    // The signals that stop the server are taken by one thread that stops it in order; every
    // thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int verifiers = config.verifiers > 0 ? config.verifiers : cores;
    std::string error;
    auto store = GamesStore::open(config.db, verifiers + config.httpThreads + 2, error);
    if (!store) {
        std::cerr << "topple server: --db: " << error << "\n";
        return 2;
    }
    // One process owns a SQLite file: what a previous run left half verified is queued again.
    if (!store->postgres()) store->requeueRunning();
    WorkFolder work;
    if (work.path.empty()) {
        std::cerr << "topple server: no temporary folder for the plays being verified\n";
        return 2;
    }
    PlayVerifier verifier(config.program, work.path, config.verifyTimeoutSeconds);
    VerifierPool pool(*store, verifier, verifiers, config.leaseSeconds);
    ApiSettings settings;
    settings.verdictWaitMs = config.verdictWaitMs;
    settings.registrationsPerMinute = config.registrationsPerMinute;
    GamesApi api(*store, &pool, settings);

    httplib::Server http;
    const int httpThreads = config.httpThreads;
    http.new_task_queue = [httpThreads] { return new httplib::ThreadPool(static_cast<size_t>(httpThreads)); };
    // A little over the largest play, so that the API itself says why a play is too large.
    http.set_payload_max_length(settings.maxPlayBytes + 4096);
    http.set_read_timeout(10, 0);
    // Small JSON answers go out at once rather than waiting on the peer's delayed ACK.
    http.set_tcp_nodelay(true);
    const std::string trustedProxy = config.trustedProxy;
    auto serve = [&api, &trustedProxy](const httplib::Request& req, httplib::Response& res) {
        ApiRequest r;
        r.clientAddress = req.remote_addr;
        // Only the proxy's own word counts: anyone else could name any address they like.
        if (!trustedProxy.empty() && req.remote_addr == trustedProxy && req.has_header("X-Real-IP"))
            r.clientAddress = req.get_header_value("X-Real-IP");
        r.method = req.method;
        r.path = req.path;
        for (const auto& [k, v] : req.params) r.query.emplace(k, v);
        r.authorization = req.get_header_value("Authorization");
        r.body = req.body;
        const ApiResponse out = api.handle(r);
        res.status = out.status;
        res.set_content(out.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json");
    };
    for (const char* path :
         {"/v1/players", "/v1/plays", "/v1/leaderboards/stars", "/v1/players/me", "/v1/health"}) {
        http.Get(path, serve);
        http.Post(path, serve);
        http.Put(path, serve);
        http.Delete(path, serve);
    }
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const char* why = res.status == 413   ? "a play is at most 1 MiB"
                          : res.status == 404 ? "no such resource"
                                              : "the request was not understood";
        res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(R"({"error":"the server failed on this request"})", "application/json");
    });
    // The library listens with a backlog of 5: many players connecting at once would see
    // connections reset. The listening socket gets a real backlog once it is bound.
    int listening = -1;
    http.set_socket_options([&listening](socket_t sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    const int bound = port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::cerr << "topple server: cannot listen on " << config.listen << "\n";
        return 2;
    }
    if (listening >= 0) ::listen(listening, SOMAXCONN);
    std::atomic<bool> signalled{false};
    std::thread stopper([&] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        signalled = true;
        verifier.abort();
        http.stop();
    });
    std::cout << "topple server: listening on http://"
              << (host.find(':') != std::string::npos ? "[" + host + "]" : host) << ":" << bound << " ("
              << (store->postgres() ? "PostgreSQL" : "SQLite") << ", " << verifiers << " verifiers)"
              << std::endl;
    http.listen_after_bind();
    // The front end may have stopped for another reason: the stopper still waits for its signal.
    if (!signalled) kill(getpid(), SIGTERM);
    stopper.join();
    pool.stop();
    std::cout << "topple server: stopped" << std::endl;
    return 0;
}

}  // namespace topple::server
