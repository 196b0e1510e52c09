// Replay files from arbitrary bytes: the reader either gives a replay or says what is wrong, and
// never crashes, hangs or reads out of bounds. Inputs that are JSON objects are also read with
// their digest made right, so that the checks behind the digest are reached too; what is read
// is written back and must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/input/Replay.h"

namespace {
void readBack(const platform::Replay& replay) {
    const nlohmann::json written = replay.toJson();
    std::string error;
    const auto again = platform::Replay::fromJson(written, error);
    if (!again || again->toJson() != written) std::abort();
}

void check(const nlohmann::json& j) {
    std::string error;
    const auto replay = platform::Replay::fromJson(j, error);
    if (replay.has_value() == !error.empty()) std::abort();  // exactly one of the two answers
    if (replay) readBack(*replay);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setEcho(false);
    nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return 0;
    check(j);
    if (j.is_object()) {
        j.erase("digest");
        j["digest"] = platform::toHex(platform::Replay::digest(j));
        check(j);
    }
    platform::Log::clear();
    return 0;
}
