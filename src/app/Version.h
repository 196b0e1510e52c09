// What `topple --version` prints: the release, the build id that replays carry, and the asset
// folder this program uses, so a bug report names the exact build and its data.
#pragma once

#include <string>

namespace topple::app {

// Three lines without a final newline: "topple VERSION", "build id HEX", "assets FOLDER" (or the
// line saying where no assets were found).
std::string versionText();

}  // namespace topple::app
