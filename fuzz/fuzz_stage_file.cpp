// Stage files from arbitrary bytes: the reader refuses what is wrong with one line naming the
// file, and what it accepts it writes back in a form that reads back to the same stage.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "editor/StageFile.h"
#include "editor/StageGround.h"
#include "platform/core/Log.h"

using topple::StageFile;
using topple::StageGround;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Log::setEcho(false);
    static const StageGround* ground = StageGround::standard();
    if (!ground) std::abort();  // the templates of the source tree must read
    const auto json = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return 0;
    std::string error;
    const auto parsed = StageFile::parse(json, "fuzz.json", *ground, error);
    if (!parsed) {
        if (error.rfind("fuzz.json: ", 0) != 0) {
            std::fprintf(stderr, "error without the file's name: %s\n", error.c_str());
            std::abort();
        }
    } else {
        const auto written = parsed->toJson();
        const auto reread = StageFile::parse(written, "again.json", *ground, error);
        if (!reread || reread->toJson() != written || reread->digest() != parsed->digest()) {
            std::fprintf(stderr, "read-back differs: %s\n%s\n", error.c_str(), written.dump().c_str());
            std::abort();
        }
    }
    platform::Log::clear();
    return 0;
}
