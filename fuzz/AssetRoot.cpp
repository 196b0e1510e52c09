// The readers' asset root outside any run: the source tree's assets, where the stage reader finds
// the building templates it measures.
#include "platform/core/Resources.h"

namespace platform {

std::filesystem::path Resources::root() {
    return TOPPLE_SOURCE_ASSET_DIR;
}

}  // namespace platform
