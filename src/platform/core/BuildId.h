// The identity of the running program's build: the linker's build id, so that files which only
// this exact build can reproduce (replays) can tell a build from any other.
#pragma once

#include <string>

namespace platform {

// The GNU build id of the main program as lowercase hex, read once; "unknown" when the program
// was linked without one.
const std::string& buildId();

}  // namespace platform
