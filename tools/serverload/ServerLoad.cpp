// Load on a games server over loopback, for bench/server-load: players registering, each
// submitting one play, and leaderboard reads from many clients at once, with the figures as
// JSON on standard output. Bounded by its counts and by a deadline; it stops by itself.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {
using Clock = std::chrono::steady_clock;
using nlohmann::json;

// One run carries out a single phase and prints one JSON object. The phases hand over through the
// token file and the server: register writes the file, submit posts one replay per token, wait
// polls until the server reports nothing waiting, and check tallies what each player ended up
// with. Register, submit and check share out their work with spread, while reads runs its own
// threads so that each keeps one connection and its own results.
struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string phase;  // register, submit, wait, reads, check
    std::filesystem::path replays, tokens;
    int players = 1000, reads = 20000, clients = 50, seconds = 600;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string readText(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs `work(i)` for i in [0, count) on `clients` threads.
template <class F>
void spread(int count, int clients, F work) {
    // Threads claim indexes from one counter, so a slow request holds up only its own thread and
    // no index is done twice. All threads share `work`, so whatever it touches must be per index,
    // atomic or locked.
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            for (int i; (i = next++) < count;) work(i);
        });
    for (auto& t : threads) t.join();
}

// Takes its own copy to sort. The index is p times the size, cut to a whole number: 200 values at
// 0.99 give index 198, the second largest. The min keeps p = 1 inside the vector.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}
}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--port")
            o.port = std::atoi(v.c_str());
        else if (k == "--phase")
            o.phase = v;
        else if (k == "--replays")
            o.replays = v;
        else if (k == "--tokens")
            o.tokens = v;
        else if (k == "--players")
            o.players = std::atoi(v.c_str());
        else if (k == "--reads")
            o.reads = std::atoi(v.c_str());
        else if (k == "--clients")
            o.clients = std::atoi(v.c_str());
        else if (k == "--seconds")
            o.seconds = std::atoi(v.c_str());
    }
    if (o.port <= 0 || o.phase.empty()) {
        std::cerr << "usage: server_load --port P --phase register|submit|wait|reads|check [--replays DIR] "
                     "[--tokens FILE] [--players N] [--reads N] [--clients N] [--seconds S]\n";
        return 2;
    }
    // Looked at between requests, not during them: one already sent may run on to its own timeout.
    const auto deadline = Clock::now() + std::chrono::seconds(o.seconds);
    auto client = [&] {
        httplib::Client c(o.host, o.port);
        c.set_connection_timeout(5, 0);
        c.set_read_timeout(120, 0);
        c.set_tcp_nodelay(true);
        return c;
    };
    json out = {{"phase", o.phase}};
    const auto started = Clock::now();
    std::vector<std::string> tokens;
    if (o.phase != "register" && !o.tokens.empty()) {
        std::ifstream in(o.tokens);
        for (std::string t; std::getline(in, t);) tokens.push_back(t);
    }

    if (o.phase == "register") {
        // Sized beforehand so that each thread writes only its own element and needs no lock. A
        // refused player's element stays empty.
        tokens.assign(static_cast<std::size_t>(o.players), "");
        std::mutex refusedMutex;
        std::map<std::string, int> refused;
        spread(o.players, o.clients, [&](int i) {
            auto c = client();
            const auto r =
                c.Post("/v1/players", json{{"name", "load " + std::to_string(i)}}.dump(), "application/json");
            if (r && r->status == 201) {
                tokens[static_cast<std::size_t>(i)] = json::parse(r->body)["token"];
                return;
            }
            // Only refusals take the lock. The body is part of the key, so equal answers add up
            // under one reason.
            std::lock_guard lock(refusedMutex);
            ++refused[r ? std::to_string(r->status) + " " + r->body
                        : "no answer: " + httplib::to_string(r.error())];
        });
        for (const auto& [why, count] : refused) out["refused"][why] = count;
        std::ofstream f(o.tokens);
        int made = 0;
        // An empty token still gets its line, so line i stays player i: with the second of three
        // refused, the file has three lines and `registered` is 2.
        for (const auto& t : tokens) {
            f << t << "\n";
            made += t.empty() ? 0 : 1;
        }
        out["registered"] = made;
    } else if (o.phase == "submit") {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(o.replays)) files.push_back(e.path());
        // Directory order is unspecified; sorting pairs file i with token i the same way in every
        // run.
        std::sort(files.begin(), files.end());
        const int n = std::min<int>(static_cast<int>(files.size()), static_cast<int>(tokens.size()));
        std::mutex m;
        std::map<int, int> statuses;
        spread(n, o.clients, [&](int i) {
            // Past the deadline the remaining indexes are used up without being sent or counted,
            // so the statuses can add up to less than n.
            if (Clock::now() > deadline) return;
            auto c = client();
            const auto r =
                c.Post("/v1/plays", {{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(i)]}},
                       readText(files[static_cast<std::size_t>(i)]), "application/json");
            // Locked only after the answer has come, so the posts themselves overlap. Status 0
            // stands for no answer at all.
            std::lock_guard lock(m);
            ++statuses[r ? r->status : 0];
        });
        for (const auto& [s, count] : statuses) out["statuses"][std::to_string(s)] = count;
    } else if (o.phase == "wait") {
        // Until the server's queue is empty (or the deadline).
        long long waiting = -1;
        while (Clock::now() < deadline) {
            auto c = client();
            const auto r = c.Get("/v1/health");
            if (r && r->status == 200) {
                waiting = json::parse(r->body).value("waiting", -1LL);
                if (waiting == 0) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        out["waiting"] = waiting;
    } else if (o.phase == "reads") {
        // One slot per thread, so results are gathered without a lock that would disturb the
        // timings.
        std::vector<std::vector<double>> perClient(static_cast<std::size_t>(o.clients));
        std::vector<int> failures(static_cast<std::size_t>(o.clients), 0),
            unavailable(static_cast<std::size_t>(o.clients), 0);
        std::vector<std::thread> threads;
        std::atomic<int> next{0};
        for (int k = 0; k < o.clients; ++k)
            threads.emplace_back([&, k] {
                // Kept for the whole phase: with keep-alive, later reads can reuse the connection
                // and their timings leave out connecting.
                auto c = client();
                c.set_keep_alive(true);
                for (int i; (i = next++) < o.reads && Clock::now() < deadline;) {
                    // Tokens are reused in turn: with 3 tokens, read 7 takes index 1.
                    const std::string& token =
                        tokens.empty() ? std::string() : tokens[static_cast<std::size_t>(i) % tokens.size()];
                    const auto t0 = Clock::now();
                    const auto r = c.Get("/v1/leaderboards/stars?top=10&around=me",
                                         {{"Authorization", "Bearer " + token}});
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (r && r->status == 200)
                        perClient[static_cast<std::size_t>(k)].push_back(ms);
                    else if (r && r->status == 503)
                        ++unavailable[static_cast<std::size_t>(k)];
                    else
                        ++failures[static_cast<std::size_t>(k)];
                    // After no answer the connection is closed, so the next read starts on a fresh
                    // one.
                    if (!r) c.stop();
                }
            });
        for (auto& t : threads) t.join();
        std::vector<double> all;
        for (const auto& v : perClient) all.insert(all.end(), v.begin(), v.end());
        int failed = 0, away = 0;
        for (int f : failures) failed += f;
        for (int u : unavailable) away += u;
        out["reads"] = all.size();
        out["failed"] = failed;
        out["unavailable503"] = away;
        out["p50ms"] = percentile(all, 0.50);
        out["p99ms"] = percentile(all, 0.99);
    } else if (o.phase == "check") {
        // Every player counted once: one verified play, and its stars.
        std::mutex m;
        std::map<long long, int> plays, stars;
        spread(static_cast<int>(tokens.size()), o.clients, [&](int i) {
            auto c = client();
            const auto r =
                c.Get("/v1/players/me", {{"Authorization", "Bearer " + tokens[static_cast<std::size_t>(i)]}});
            std::lock_guard lock(m);
            if (!r || r->status != 200) {
                // Key -1 collects failed requests as well as answers lacking the field. A failed
                // request adds nothing to `stars`, so those counts can sum to less.
                ++plays[-1];
                return;
            }
            const json j = json::parse(r->body);
            ++plays[j.value("verifiedPlays", -1LL)];
            ++stars[j.value("stars", -1LL)];
        });
        for (const auto& [k, v] : plays) out["playersWithVerifiedPlays"][std::to_string(k)] = v;
        for (const auto& [k, v] : stars) out["playersWithStars"][std::to_string(k)] = v;
    }
    out["seconds"] = std::chrono::duration<double>(Clock::now() - started).count();
    std::cout << out.dump() << std::endl;
    return 0;
}
