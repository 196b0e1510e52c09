// Scripted input files from arbitrary bytes: the reader either gives entries or names the line
// at fault, and never crashes, hangs or reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setEcho(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto entries = platform::InputScript::parse(text, error);
    // Exactly one of the two answers, and a refusal always says where.
    if (entries.has_value() == !error.empty()) std::abort();
    if (!entries && error.rfind("line ", 0) != 0) std::abort();
    if (entries)
        for (const auto& e : *entries)
            if (e.frame.has_value() == e.t.has_value() || e.line < 1) std::abort();
    platform::Log::clear();
    return 0;
}
