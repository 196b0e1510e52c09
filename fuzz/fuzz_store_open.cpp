// The progress store opened from arbitrary bytes: whatever the file holds, opening never
// crashes, a reader's integers are what the file holds, and the store opens again
// afterwards. Works in a folder of its own on a RAM disk where there is one (the damaged-file
// check syncs a test write).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/storage/ProgressStore.h"

namespace fs = std::filesystem;
using platform::ProgressStore;

namespace {
// Removed as the run ends (libFuzzer ends a timed run with exit); scripts/fuzz also gives the
// folder a parent of its own (TOPPLE_FUZZ_SCRATCH) that it removes, for a run that crashed.
void removeFolder();

const fs::path& folder() {
    static const fs::path dir = [] {
        std::error_code ec;
        const char* scratch = std::getenv("TOPPLE_FUZZ_SCRATCH");
        const fs::path base = scratch && *scratch                ? fs::path(scratch)
                              : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                                 : fs::temp_directory_path();
        const fs::path d = base / ("topple-fuzz-store-" + std::to_string(::getpid()));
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
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) fs::remove(entry.path(), ec);
    const fs::path file = folder() / "progress.sqlite3";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        std::string problem;
        if (auto reader = ProgressStore::openForReading(file, problem))
            for (const auto& e : reader->entries())
                if (e.usable && e.type == ProgressStore::ValueType::Int &&
                    e.stored != std::to_string(e.intValue))
                    std::abort();
    }
    {
        auto store = ProgressStore::open(file);
        if (!store) std::abort();  // a damaged file is set aside and a fresh store starts
        (void)store->getInt("currentlevel");
        (void)store->getString("SOUND_ON", "true");
        (void)store->entries();
        // A file may carry constraints or triggers of its own, so the value is not asserted back.
        store->setInt("currentlevel", 7);
        (void)store->getInt("currentlevel");
    }
    if (!ProgressStore::open(file)) std::abort();
    platform::Log::clear();
    return 0;
}
