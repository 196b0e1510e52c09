// The routes of the API and what each checks; see GamesApi.h.
#include "server/GamesApi.h"

#include <arpa/inet.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>

#include "platform/core/BuildId.h"
#include "platform/input/Replay.h"
#include "server/Achievements.h"
#include "server/Tokens.h"
#include "server/VerifierPool.h"

namespace topple::server {
namespace {
using nlohmann::json;

long long nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ApiResponse answer(int status, json body) {
    return ApiResponse{status, std::move(body)};
}

ApiResponse problem(int status, const std::string& why) {
    return answer(status, {{"error", why}});
}

ApiResponse unavailable() {
    return problem(503, "the database cannot be reached; try again shortly");
}

// Names are what other players read: printable characters only, no padding that hides a
// look-alike, and compared without case.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > GamesApi::maxNameLength) return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

std::string nameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// The key under which a play counts once: SHA-256 of its JSON in canonical form, so that a copy
// with other spacing or key order is the same play.
std::string playKey(const json& replay) {
    const std::string canonical = replay.dump();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(canonical.data()), canonical.size(), digest);
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : digest) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

bool parseCount(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty() || text.size() > 6) return false;
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}
}  // namespace

GamesApi::GamesApi(GamesStore& store, VerifierPool* pool, ApiSettings settings)
    : store_(store),
      pool_(pool),
      settings_(settings),
      plays_(settings.playsPerSecond, settings.playBurst),
      registrations_(settings.registrationsPerMinute / 60.0, settings.registrationsPerMinute) {}

std::string GamesApi::addressKey(const std::string& address) {
    in6_addr v6{};
    if (address.find(':') == std::string::npos || ::inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return address;
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        char v4[INET_ADDRSTRLEN];
        return ::inet_ntop(AF_INET, &v6.s6_addr[12], v4, sizeof v4) ? std::string(v4) : address;
    }
    std::fill(std::begin(v6.s6_addr) + 8, std::end(v6.s6_addr), 0);
    char text[INET6_ADDRSTRLEN];
    return ::inet_ntop(AF_INET6, &v6, text, sizeof text) ? std::string(text) + "/64" : address;
}

std::string GamesApi::isoTime(long long ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

ApiResponse GamesApi::handle(const ApiRequest& r) {
    struct Route {
        const char* path;
        const char* method;
        ApiResponse (GamesApi::*call)(const ApiRequest&);
    };
    static const Route routes[] = {
        {"/v1/players", "POST", &GamesApi::registerPlayer},
        {"/v1/plays", "POST", &GamesApi::submitPlay},
        {"/v1/leaderboards/stars", "GET", &GamesApi::leaderboard},
        {"/v1/players/me", "GET", &GamesApi::me},
    };
    if (r.path == "/v1/health") return r.method == "GET" ? health() : problem(405, "use GET");
    for (const Route& route : routes) {
        if (r.path != route.path) continue;
        if (r.method != route.method) return problem(405, std::string("use ") + route.method);
        return (this->*route.call)(r);
    }
    return problem(404, "no such resource");
}

bool GamesApi::authenticate(const ApiRequest& r, PlayerRecord& player, ApiResponse& refusal) {
    static const std::string scheme = "Bearer ";
    const std::string token =
        r.authorization.starts_with(scheme) ? r.authorization.substr(scheme.size()) : "";
    if (token.empty() || token.size() > 128) {
        refusal = problem(401, "a player token is needed (Authorization: Bearer TOKEN)");
        return false;
    }
    const std::string hash = Tokens::hashOf(token);
    const StoreStatus s = store_.playerByToken(hash, player);
    if (s == StoreStatus::unavailable) {
        refusal = unavailable();
        return false;
    }
    if (s != StoreStatus::ok || !Tokens::same(player.tokenHash, hash)) {
        refusal = problem(401, "the token belongs to no player");
        return false;
    }
    return true;
}

ApiResponse GamesApi::registerPlayer(const ApiRequest& r) {
    // Names are cheap to take: one machine must not be able to take them all.
    if (settings_.registrationsPerMinute > 0 && !registrations_.allow(addressKey(r.clientAddress)))
        return problem(429, "too many new players from this address; try again in a minute");
    const json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
        return problem(400, "expected {\"name\": \"…\"}");
    const std::string name = body["name"].get<std::string>();
    if (!validName(name))
        return problem(400, "a name is 1 to 24 printable characters, without spaces at either end");
    PlayerRecord p;
    p.id = Tokens::newId();
    const std::string token = Tokens::newToken();
    if (p.id.empty() || token.empty()) return problem(500, "the server has no random source");
    p.name = name;
    p.tokenHash = Tokens::hashOf(token);
    const StoreStatus s = store_.addPlayer(p, nameKey(name), nowMs());
    if (s == StoreStatus::conflict) return problem(409, "that name is taken");
    if (s != StoreStatus::ok) return unavailable();
    return answer(201, {{"id", p.id}, {"name", p.name}, {"token", token}});
}

ApiResponse GamesApi::answerFor(const PlayRecord& play) {
    if (play.state == "verified")
        return answer(200, {{"stage", play.stage},
                            {"stars", play.stars},
                            {"pieces", play.pieces},
                            {"verified", true},
                            {"best", play.best}});
    if (play.state == "refused") return answer(422, {{"error", play.error}, {"verified", false}});
    return answer(202, {{"verified", false}, {"queued", true}});
}

ApiResponse GamesApi::submitPlay(const ApiRequest& r) {
    PlayerRecord player;
    ApiResponse refusal;
    if (!authenticate(r, player, refusal)) return refusal;
    if (r.body.size() > settings_.maxPlayBytes) return problem(413, "a play is at most 1 MiB");
    if (!plays_.allow(player.id)) return problem(429, "too many plays at once; wait a moment");
    const json replay = json::parse(r.body, nullptr, false);
    if (replay.is_discarded()) return problem(400, "the body is not JSON");
    std::string error;
    if (!platform::Replay::fromJson(replay, error)) {
        if (error.find("digest") != std::string::npos && error.find("does not match") != std::string::npos)
            return problem(422, "the replay was changed after it was recorded");
        return problem(400, "not a replay the game writes: " + error);
    }
    if (replay.value("build", "") != platform::buildId())
        return problem(422, "the play was recorded by another build of the game; this server verifies " +
                                platform::buildId().substr(0, 12));
    const std::string key = playKey(replay);
    std::optional<PlayRecord> known;
    if (store_.addPlay(key, player.id, replay.dump(), nowMs(), known) != StoreStatus::ok)
        return unavailable();
    if (known && known->playerId != player.id)
        return problem(409, "this play was submitted by another player");
    if (!known && pool_) pool_->wake();
    // The submission waits for its verdict, but not forever: a long queue answers "queued" and
    // the play is verified all the same.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(settings_.verdictWaitMs);
    PlayRecord play = known.value_or(PlayRecord{key, player.id, "queued", "", -1, 0, 0, 0});
    while (play.state == "queued" || play.state == "running") {
        if (std::chrono::steady_clock::now() >= deadline) break;
        if (pool_)
            pool_->awaitVerdict(200);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (store_.play(key, play) == StoreStatus::unavailable) return unavailable();
    }
    return answerFor(play);
}

json GamesApi::entryJson(const RankEntry& e) const {
    return {{"rank", e.rank}, {"name", e.name}, {"stars", e.stars}, {"reachedAt", isoTime(e.reachedAt)}};
}

ApiResponse GamesApi::leaderboard(const ApiRequest& r) {
    long long top = 10;
    if (auto it = r.query.find("top"); it != r.query.end() && !parseCount(it->second, 1, 100, top))
        return problem(400, "top is a whole number from 1 to 100");
    const auto around = r.query.find("around");
    const bool aroundMe = around != r.query.end() && around->second == "me";
    if (around != r.query.end() && !aroundMe) return problem(400, "around takes only \"me\"");
    std::vector<RankEntry> entries;
    if (store_.top(0, top, entries) != StoreStatus::ok) return unavailable();
    json out = {{"entries", json::array()}};
    for (const RankEntry& e : entries) out["entries"].push_back(entryJson(e));
    if (!aroundMe && r.authorization.empty()) return answer(200, out);
    PlayerRecord player;
    ApiResponse refusal;
    if (!authenticate(r, player, refusal)) return refusal;
    long long rank = 0;
    if (store_.rankOf(player, rank) != StoreStatus::ok) return unavailable();
    const bool ranked = player.stars > 0;
    out["me"] = {{"rank", ranked ? json(rank) : json(nullptr)},
                 {"name", player.name},
                 {"stars", player.stars},
                 {"reachedAt", ranked ? json(isoTime(player.reachedAt)) : json(nullptr)}};
    if (aroundMe) {
        out["around"] = json::array();
        if (ranked) {
            std::vector<RankEntry> near;
            const long long from = std::max<long long>(0, rank - 3);
            if (store_.top(from, 5, near) != StoreStatus::ok) return unavailable();
            for (const RankEntry& e : near) out["around"].push_back(entryJson(e));
        }
    }
    return answer(200, out);
}

ApiResponse GamesApi::me(const ApiRequest& r) {
    PlayerRecord player;
    ApiResponse refusal;
    if (!authenticate(r, player, refusal)) return refusal;
    long long rank = 0;
    if (store_.rankOf(player, rank) != StoreStatus::ok) return unavailable();
    return answer(200, {{"id", player.id},
                        {"name", player.name},
                        {"stars", player.stars},
                        {"rank", player.stars > 0 ? json(rank) : json(nullptr)},
                        {"verifiedPlays", player.verifiedPlays},
                        {"achievements", Achievements::of(player)}});
}

ApiResponse GamesApi::health() {
    long long waiting = 0;
    if (store_.waiting(waiting) != StoreStatus::ok) return unavailable();
    return answer(200, {{"status", "ok"}, {"waiting", waiting}, {"build", platform::buildId()}});
}

}  // namespace topple::server
