// The analytics log from arbitrary bytes: reading never crashes, every line is either an event
// or passed over, and an event appended after whatever the file held reads back as the last one.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/AnalyticsLog.h"

namespace fs = std::filesystem;
using platform::AnalyticsLog;

namespace {
void removeFolder();

const fs::path& folder() {
    static const fs::path dir = [] {
        std::error_code ec;
        const char* scratch = std::getenv("TOPPLE_FUZZ_SCRATCH");
        const fs::path base = scratch && *scratch                ? fs::path(scratch)
                              : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                 : fs::temp_directory_path();
        const fs::path d = base / ("topple-fuzz-analytics-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    // Registered once `dir` stands, so it runs before `dir` itself goes.
    static const bool removedAtExit = std::atexit(removeFolder) == 0;
    (void)removedAtExit;
    return dir;
}

void removeFolder() {
    std::error_code ec;
    fs::remove_all(folder(), ec);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setEcho(false);
    const fs::path file = folder() / "analytics.jsonl";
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
