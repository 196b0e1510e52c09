// Where the game's assets are: the folder TOPPLE_ASSETS names, the installed folder beside the
// program (../share/games/topple), or, in a build, the source tree's assets folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AssetFolder {
  public:
    struct Place {
        std::filesystem::path folder;
        std::string source;  // why it is looked at: "TOPPLE_ASSETS", "beside the program", "the source tree"
    };

    // The places looked at, in the order they are tried: TOPPLE_ASSETS when it is set, then the
    // installed folder beside the program, then the source tree when the build knows one.
    static std::vector<Place> places();
    // True when the folder holds the game's assets (its first building template is there).
    static bool holdsAssets(const std::filesystem::path& folder);
    // The first place that holds the assets; nothing when none does.
    static std::optional<std::filesystem::path> find();
    // One line naming every place looked at, for when find() comes back empty.
    static std::string notFoundMessage();
    // One line saying that TOPPLE_ASSETS names a folder without the assets; empty when it is
    // unset or holds them.
    static std::string ignoredVariableMessage();
    // The folder that holds the installed program, from the kernel's view of this process;
    // empty when it cannot be read.
    static std::filesystem::path programFolder();
};

}  // namespace platform
