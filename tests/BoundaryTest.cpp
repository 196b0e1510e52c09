// The game reaches the engine only through src/platform: no game folder includes a
// third-party engine header, and platform headers that game code sees stay clean too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
const std::regex forbidden(
    R"(#\s*include\s*[<"](SDL|GL/|GLES|btBullet|Bullet|BulletCollision|BulletDynamics|LinearMath|box2d/|sqlite3|imgui|stb_)[^>"]*[>"])");

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return all;
}

std::vector<std::string> offendersIn(const fs::path& folder, bool headersOnly) {
    std::vector<std::string> offenders;
    if (!fs::exists(folder)) return offenders;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && (headersOnly || ext != ".cpp"))) continue;
        // Private headers of the platform layer may name the libraries they wrap.
        if (entry.path().string().find("/detail/") != std::string::npos) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, forbidden))
                offenders.push_back(entry.path().string() + ":" + std::to_string(n) + ": " + line);
    }
    return offenders;
}
}  // namespace

TEST(BoundaryTest, GameFoldersIncludeNoThirdPartyEngineHeaders) {
    const fs::path src = fs::path(TOPPLE_SOURCE_DIR) / "src";
    for (const char* folder :
         {"catalogue", "progress", "level", "shooting", "destruction", "menus", "ads", "scenes"}) {
        const auto offenders = offendersIn(src / folder, false);
        EXPECT_TRUE(offenders.empty()) << joined(offenders);
    }
}

TEST(BoundaryTest, PublicPlatformHeadersIncludeNoThirdPartyEngineHeaders) {
    const auto offenders = offendersIn(fs::path(TOPPLE_SOURCE_DIR) / "src/platform", true);
    EXPECT_TRUE(offenders.empty()) << joined(offenders);
}

// The check itself: each engine library's include form is caught, ours are not.
TEST(BoundaryTest, ThePatternCatchesEveryWrappedLibrary) {
    for (const char* line :
         {"#include <box2d/box2d.h>", "#include <box2d/b2_body.h>", "#include <btBulletDynamicsCommon.h>",
          "#include <SDL2/SDL.h>", "#include <sqlite3.h>", "#include \"imgui.h\"", "# include <GL/gl.h>"})
        EXPECT_TRUE(std::regex_search(line, forbidden)) << line;
    for (const char* line : {"#include \"platform/physics2d/Rigidbody2D.h\"", "#include <vector>"})
        EXPECT_FALSE(std::regex_search(line, forbidden)) << line;
}
