// buildgen: writes the building templates assets/Buildings/0.json … 53.json from code and a seed.
// Usage: buildgen --out DIR [--seed N]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildingGenerator.h"
#include "platform/core/Log.h"

namespace {
// Returns 2 so that a bad command line can be told from exit code 1, which means failed checks or
// a failed write; main returns this result directly.
int usage(const char* why) {
    std::fprintf(stderr, "buildgen: %s\nusage: buildgen --out DIR [--seed N]\n", why);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out;
    std::uint64_t seed = buildgen::BuildingGenerator::defaultSeed;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Tested before either branch runs, because both step i forward and read argv there; a
        // trailing "--seed" would otherwise turn argv's closing null pointer into a string.
        if ((arg == "--out" || arg == "--seed") && i + 1 >= argc)
            return usage(("missing value after " + arg).c_str());
        if (arg == "--out") {
            out = argv[++i];
        } else if (arg == "--seed") {
            const std::string v = argv[++i];
            char* end = nullptr;
            seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull takes a minus sign and wraps, so "-1" would become 18446744073709551615,
            // and it reads an empty string as 0; both are refused by hand. For "12x" it stops with
            // end on the x, so the number must fill the whole argument.
            if (v.empty() || v[0] == '-' || *end != '\0') return usage(("not a seed: " + v).c_str());
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }
    if (out.empty()) return usage("--out is required");
    std::error_code ec;
    // A directory that already exists is not an error here, so a repeated run carries on and
    // overwrites its files.
    std::filesystem::create_directories(out, ec);
    if (ec) return usage(("cannot create " + out.string() + ": " + ec.message()).c_str());

    // Everything is made and checked before anything is written: unfit buildings never replace good files.
    std::vector<platform::BuildingTemplate> all;
    int failures = 0;
    for (int n = 0; n < buildgen::BuildingGenerator::buildingCount; ++n) {
        all.push_back(buildgen::BuildingGenerator::generate(n, seed));
        for (const std::string& problem : buildgen::BuildingGenerator::check(all.back())) {
            std::fprintf(stderr, "buildgen: building %d (%s): %s\n", n, all.back().name.c_str(),
                         problem.c_str());
            // Counts problems, not buildings: one building with three problems adds 3. The loop
            // carries on so that a single run reports them all.
            ++failures;
        }
    }
    if (failures) {
        std::fprintf(stderr, "buildgen: %d problems, nothing written\n", failures);
        return 1;
    }
    for (int n = 0; n < buildgen::BuildingGenerator::buildingCount; ++n) {
        const platform::BuildingTemplate& t = all[n];
        const std::filesystem::path file = out / (std::to_string(n) + ".json");
        std::ofstream os(file, std::ios::binary | std::ios::trunc);
        os << t.toText();
        if (!os) {
            std::fprintf(stderr, "buildgen: cannot write %s\n", file.string().c_str());
            // Stops at the first failed file; those with lower numbers have already been replaced.
            return 1;
        }
        std::printf("%2d %-26s %-12s %3zu pieces %4zu bonds\n", n, t.name.c_str(), t.style.c_str(),
                    t.pieces.size(), t.bonds.size());
    }
    return 0;
}
