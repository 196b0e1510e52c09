// Finding the asset folder: an explicit TOPPLE_ASSETS first, so a developer can always point the
// program elsewhere; then the folder an installed program ships beside itself, so an installed
// (or merely unpacked) package uses its own assets even on a machine that has the source tree.
#include "platform/core/AssetFolder.h"

#include <cstdlib>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

fs::path AssetFolder::programFolder() {
    // Read once: the program does not move while it runs.
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        return ec ? fs::path() : self.parent_path();
    }();
    return folder;
}

std::vector<AssetFolder::Place> AssetFolder::places() {
    std::vector<Place> out;
    // Read on every call: tests and tools set it for a while and expect it to count.
    if (const char* env = std::getenv("TOPPLE_ASSETS"); env && *env) out.push_back({env, "TOPPLE_ASSETS"});
    if (const fs::path program = programFolder(); !program.empty())
        out.push_back(
            {(program / ".." / "share" / "games" / "topple").lexically_normal(), "beside the program"});
#ifdef TOPPLE_FIND_SOURCE_ASSETS
    out.push_back({TOPPLE_SOURCE_ASSET_DIR, "the source tree"});
#endif
    return out;
}

bool AssetFolder::holdsAssets(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "Buildings" / "0.json", ec);
}

std::optional<fs::path> AssetFolder::find() {
    for (const auto& place : places())
        if (holdsAssets(place.folder)) return place.folder;
    return std::nullopt;
}

std::string AssetFolder::notFoundMessage() {
    std::string line = "the game's assets are in none of the places it looks:";
    bool variableSet = false;
    const auto all = places();
    for (size_t i = 0; i < all.size(); ++i) {
        line += (i ? ", " : " ") + all[i].folder.string() + " (" + all[i].source + ")";
        variableSet = variableSet || all[i].source == "TOPPLE_ASSETS";
    }
    if (!variableSet) line += "; TOPPLE_ASSETS can name the folder";
    return line;
}

std::string AssetFolder::ignoredVariableMessage() {
    const char* env = std::getenv("TOPPLE_ASSETS");
    if (!env || !*env || holdsAssets(env)) return {};
    return std::string("TOPPLE_ASSETS=") + env +
           " holds no assets (no Buildings/0.json there); it is passed over";
}

}  // namespace platform
