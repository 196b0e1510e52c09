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

#include "ScratchFolder.h"
#include "platform/core/Log.h"
#include "platform/storage/ProgressStore.h"

namespace fs = std::filesystem;
using platform::ProgressStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setEcho(false);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(topple::fuzz::scratchFolder("store"), ec))
        fs::remove(entry.path(), ec);
    const fs::path file = topple::fuzz::scratchFolder("store") / "progress.sqlite3";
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
