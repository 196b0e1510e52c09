// The version text, from the release number CMake gives the program.
#include "app/Version.h"

#include "platform/core/AssetFolder.h"
#include "platform/core/BuildId.h"

#ifndef TOPPLE_VERSION
#define TOPPLE_VERSION "unreleased"
#endif

namespace topple::app {

std::string versionText() {
    const auto assets = platform::AssetFolder::find();
    return std::string("topple ") + TOPPLE_VERSION + "\nbuild id " + platform::buildId() + "\n" +
           (assets ? "assets " + assets->string() : "assets: " + platform::AssetFolder::notFoundMessage());
}

}  // namespace topple::app
