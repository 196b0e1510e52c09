// The analytics log from arbitrary bytes: reading never crashes, every line is either an event
// or passed over, and an event appended after whatever the file held reads back as the last one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchFolder.h"
#include "platform/core/Log.h"
#include "platform/services/AnalyticsLog.h"

namespace fs = std::filesystem;
using platform::AnalyticsLog;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setEcho(false);
    const fs::path file = topple::fuzz::scratchFolder("analytics") / "analytics.jsonl";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    int skipped = -1;
    const auto before = AnalyticsLog::readNames(file, skipped);
    if (skipped < 0 || before.size() + static_cast<std::size_t>(skipped) > lines) std::abort();

    AnalyticsLog log(file);
    if (!log.logEvent("arrivee_level_30")) std::abort();
    const auto after = AnalyticsLog::readNames(file, skipped);
    if (after.size() != before.size() + 1 || after.back() != "arrivee_level_30") std::abort();
    platform::Log::clear();
    return 0;
}
