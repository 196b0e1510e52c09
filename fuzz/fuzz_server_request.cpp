// The games server's request handling from arbitrary bytes: method and path with a query, the
// Authorization header and a body (a replay submission, a registration, anything) go through
// the API over a real SQLite store. Every request gets a status and a JSON body, and nothing
// crashes, hangs or reads out of bounds. A body may sign with the token of a real player ("T" as
// the header line) so that the replay checks behind the token are reached.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/GamesApi.h"
#include "server/GamesStore.h"

namespace {
using namespace topple::server;

struct Fixture {
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "topple-fuzz-server-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        std::string error;
        store = GamesStore::open((folder / "server.sqlite3").string(), 2, error);
        if (!store) std::abort();
        ApiSettings settings;
        settings.verdictWaitMs = 0;  // no verifier runs here: plays stay queued
        settings.playsPerSecond = 1e9;
        settings.playBurst = 1e9;
        api = std::make_unique<GamesApi>(*store, nullptr, settings);
        const ApiResponse r =
            api->handle({"POST", "/v1/players", {}, "", R"({"name": "Fuzz"})", "127.0.0.1"});
        if (r.status != 201) std::abort();
        token = r.body["token"].get<std::string>();
    }
    ~Fixture() {
        api.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    std::unique_ptr<GamesStore> store;
    std::unique_ptr<GamesApi> api;
    std::string token;
};

std::string line(const std::string& text, std::size_t& at) {
    const std::size_t end = text.find('\n', at);
    std::string out = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    ApiRequest r;
    const std::string head = line(text, at);
    const auto space = head.find(' ');
    r.method = head.substr(0, space);
    std::string target = space == std::string::npos ? "" : head.substr(space + 1);
    const auto question = target.find('?');
    r.path = target.substr(0, question);
    if (question != std::string::npos) {
        std::size_t q = question + 1;
        while (q <= target.size()) {
            std::size_t amp = target.find('&', q);
            if (amp == std::string::npos) amp = target.size();
            const std::string pair = target.substr(q, amp - q);
            const auto eq = pair.find('=');
            r.query[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
            q = amp + 1;
        }
    }
    r.authorization = line(text, at);
    if (r.authorization == "T") r.authorization = "Bearer " + fixture.token;
    r.body = text.substr(at);
    const ApiResponse answer = fixture.api->handle(r);
    if (answer.status < 200 || answer.status > 599 || !answer.body.is_object()) std::abort();
    if (answer.status >= 400 && !answer.body.contains("error")) std::abort();
    return 0;
}
