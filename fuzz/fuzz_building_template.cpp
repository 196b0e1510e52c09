// Building templates from arbitrary bytes: the parser refuses what is wrong with one line, and
// what it accepts it writes back in a form that reads back to the very same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/fracture/BuildingTemplate.h"

using platform::BuildingTemplate;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setEcho(false);
    const auto json = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return 0;
    const auto parsed = BuildingTemplate::parse(json, "fuzz.json");
    if (parsed) {
        const std::string text = parsed->toText();
        const auto again = nlohmann::json::parse(text, nullptr, false);
        const auto reread =
            again.is_discarded() ? std::nullopt : BuildingTemplate::parse(again, "again.json");
        if (!reread || reread->toText() != text) {
            std::fprintf(stderr, "read-back differs:\n%s\n", text.c_str());
            std::abort();
        }
        const auto viaJson = BuildingTemplate::parse(parsed->toJson(), "json.json");
        if (!viaJson || viaJson->toText() != text) std::abort();
    }
    platform::Log::clear();
    return 0;
}
