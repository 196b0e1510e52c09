// The game reaches the engine only through src/platform: no game folder includes a
// third-party engine header, and platform headers that game code sees stay clean too. Includes
// follow the arrows: the build's layers (CMakeLists.txt) say which folder may use which, and
// headers no source of their own folder includes are held to the same arrows here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
const std::regex forbidden(
    R"(#\s*include\s*[<"](SDL|GL/|GLES|X11/|btBullet|Bullet|BulletCollision|BulletDynamics|LinearMath|box2d/|sqlite3|imgui|stb_)[^>"]*[>"])");

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The layers as the build declares them: each platform layer with every layer below it, and
// the game folders.
struct Layers {
    std::map<std::string, std::set<std::string>> below;
    std::set<std::string> gameFolders;
};

Layers layersOf(const std::string& cmake) {
    Layers layers;
    std::map<std::string, std::vector<std::string>> uses;
    const std::regex layerLine(R"(\ntopple_layer\(([a-z0-9]+)([a-z0-9 ]*)\))");
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), layerLine); it != std::sregex_iterator();
         ++it) {
        std::istringstream names((*it)[2].str());
        std::vector<std::string>& list = uses[(*it)[1].str()];
        for (std::string n; names >> n;) list.push_back(n);
    }
    // Each layer is declared after those it uses, so one pass in declaration order closes them.
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), layerLine); it != std::sregex_iterator();
         ++it) {
        const std::string layer = (*it)[1].str();
        for (const std::string& used : uses[layer]) {
            layers.below[layer].insert(used);
            layers.below[layer].insert(layers.below[used].begin(), layers.below[used].end());
        }
        layers.below[layer];
    }
    std::smatch game;
    if (std::regex_search(cmake, game, std::regex(R"(set\(GAME_FOLDERS ([a-z0-9 ]+)\))"))) {
        std::istringstream names(game[1].str());
        for (std::string n; names >> n;) layers.gameFolders.insert(n);
    }
    return layers;
}

// Whether a file in folder ("platform/ui", "level", "scenes", "app") may include path.
bool mayInclude(const Layers& layers, const std::string& folder, const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return true;  // a neighbour or a library header
    const std::string top = path.substr(0, slash);
    if (folder == "app") return true;
    if (top == "platform") {
        if (!folder.starts_with("platform/")) return true;  // the game and the scenes use every layer
        const std::string from = folder.substr(9);
        const std::string rest = path.substr(slash + 1);
        const std::string to = rest.substr(0, rest.find('/'));
        const auto it = layers.below.find(from);
        return to == from || (it != layers.below.end() && it->second.count(to) != 0);
    }
    if (folder.starts_with("platform/")) return false;  // the engine never sees the game
    if (top == "app") return false;
    if (top == "scenes") return folder == "scenes";
    // The games server reads replays with the engine; the game verifies them in a child process.
    if (folder == "server") return top == "server";
    return true;  // game folders and scenes use the game folders
}

std::vector<std::string> againstTheArrows(const Layers& layers, const fs::path& src) {
    std::vector<std::string> offenders;
    const std::regex quoted(R"re(#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const fs::path relative = fs::relative(entry.path(), src);
        auto part = relative.begin();
        std::string folder = part->string();
        if (folder == "platform" && ++part != relative.end()) folder += "/" + part->string();
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, m, quoted) && !mayInclude(layers, folder, m[1].str()))
                offenders.push_back(relative.string() + ":" + std::to_string(n) + ": " + line);
    }
    return offenders;
}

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
          "#include <SDL2/SDL.h>", "#include <sqlite3.h>", "#include \"imgui.h\"", "# include <GL/gl.h>",
          "#include <X11/extensions/XShm.h>"})
        EXPECT_TRUE(std::regex_search(line, forbidden)) << line;
    for (const char* line : {"#include \"platform/physics2d/Rigidbody2D.h\"", "#include <vector>"})
        EXPECT_FALSE(std::regex_search(line, forbidden)) << line;
}

TEST(BoundaryTest, EveryIncludeFollowsTheArrowsOfTheLayers) {
    const Layers layers = layersOf(fileText(fs::path(TOPPLE_SOURCE_DIR) / "CMakeLists.txt"));
    ASSERT_GE(layers.below.size(), 8u) << "the build's topple_layer lines were not found";
    ASSERT_FALSE(layers.gameFolders.empty()) << "the build's GAME_FOLDERS line was not found";
    const fs::path src = fs::path(TOPPLE_SOURCE_DIR) / "src";
    for (const auto& entry : fs::directory_iterator(src / "platform")) {
        if (entry.is_directory()) {
            EXPECT_TRUE(layers.below.count(entry.path().filename().string()))
                << entry.path() << " has no layer in CMakeLists.txt";
        }
    }
    for (const auto& entry : fs::directory_iterator(src)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name != "platform" && name != "scenes" && name != "app" &&
            name != "server") {
            EXPECT_TRUE(layers.gameFolders.count(name)) << "src/" << name << " is not among GAME_FOLDERS";
        }
    }
    const auto offenders = againstTheArrows(layers, src);
    EXPECT_TRUE(offenders.empty()) << joined(offenders);
}

// The check itself, on the layers as built: what each kind of folder may and may not include.
TEST(BoundaryTest, TheArrowsRefuseWhatPointsUpOrIntoTheGame) {
    const Layers layers = layersOf(fileText(fs::path(TOPPLE_SOURCE_DIR) / "CMakeLists.txt"));
    struct Case {
        const char* folder;
        const char* include;
        bool allowed;
    };
    const Case cases[] = {
        {"platform/core", "platform/core/Scene.h", true},
        {"platform/core", "platform/render/Camera.h", false},  // a lower layer reaching up
        {"platform/input", "platform/ui/UISystem.h", false},
        {"platform/ui", "platform/input/Input.h", true},
        {"platform/render", "platform/core/Rect.h", true},  // a layer below the one below
        {"platform/window", "platform/render/GLRenderer.h", true},
        {"platform/physics", "level/manager.h", false},  // the engine never sees the game
        {"platform/ui", "scenes/SceneKit.h", false},
        {"level", "platform/render/Camera.h", true},
        {"level", "shooting/BallFire.h", true},
        {"destruction", "scenes/GameRuntime.h", false},  // the game folders under the scenes
        {"scenes", "level/manager.h", true},
        {"scenes", "app/Commands.h", false},
        {"app", "scenes/GameRuntime.h", true},
        {"server", "platform/input/Replay.h", true},
        {"server", "level/manager.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayInclude(layers, c.folder, c.include), c.allowed) << c.folder << " -> " << c.include;
}
