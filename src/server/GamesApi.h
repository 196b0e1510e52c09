// The games server's HTTP API, version 1, apart from any socket: a request in, a status and a
// JSON body out. The HTTP front end and the fuzzer both drive it.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "server/GamesStore.h"
#include "server/RateLimiter.h"

namespace topple::server {

class VerifierPool;

struct ApiRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string authorization;  // the Authorization header
    std::string body;
    std::string clientAddress;  // who is asking, as the network (or a trusted proxy) says
};

struct ApiResponse {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
};

struct ApiSettings {
    std::size_t maxPlayBytes = 1u << 20;
    int verdictWaitMs = 60000;   // how long a submission waits for its verdict before it says "queued"
    double playsPerSecond = 10;  // per player
    double playBurst = 10;
    // New players per client address and minute (bursts up to as many); 0: no limit.
    double registrationsPerMinute = 10;
};

class GamesApi {
  public:
    // `pool` may be null: plays are then queued for verifiers elsewhere.
    GamesApi(GamesStore& store, VerifierPool* pool, ApiSettings settings = {});
    ApiResponse handle(const ApiRequest& request);

    static constexpr std::size_t maxNameLength = 24;
    // Milliseconds since 1970 as ISO 8601 in UTC.
    static std::string isoTime(long long ms);
    // The key under which an address is rate limited: an IPv4 address as it is, an IPv6 one by
    // its /64 network (what one subscriber is given); anything else as it stands.
    static std::string addressKey(const std::string& address);

  private:
    ApiResponse registerPlayer(const ApiRequest& r);
    ApiResponse submitPlay(const ApiRequest& r);
    ApiResponse leaderboard(const ApiRequest& r);
    ApiResponse me(const ApiRequest& r);
    ApiResponse health();
    // The player the request's bearer token belongs to; otherwise the answer to send.
    bool authenticate(const ApiRequest& r, PlayerRecord& player, ApiResponse& refusal);
    ApiResponse answerFor(const PlayRecord& play);
    nlohmann::json entryJson(const RankEntry& e) const;

    GamesStore& store_;
    VerifierPool* pool_;
    ApiSettings settings_;
    RateLimiter plays_;
    RateLimiter registrations_;
};

}  // namespace topple::server
