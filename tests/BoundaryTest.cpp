// The game reaches the engine only through src/platform: no game folder includes a
// third-party engine header, and platform headers that game code sees stay clean too. Includes
// follow the arrows: the build's layers (CMakeLists.txt) say which folder may use which, engine
// layers and game folders alike, and headers no source of their own folder includes are held to
// the same arrows here. No include climbs with "..", which would pass by the include roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The layers as the build declares them: each layer (an engine layer or a game folder) with
// every layer below it, the layers each names, and which of them are game folders.
struct Layers {
    std::map<std::string, std::set<std::string>> below;
    std::map<std::string, std::vector<std::string>> uses;
    std::vector<std::string> order;  // as declared
    std::set<std::string> gameFolders;
    // Layers whose folder is not src/<layer> (TOPPLE_FOLDER_<layer> in the build), by folder.
    std::map<std::string, std::string> layerAt;
};

// The layer (or the folder above the game: "scenes", "bot", "app", "server") a path under src/
// belongs to: "platform/ui/Text.h" to "platform/ui", "bot/planner/ShotPlanner.h" to "planner".
std::string layerOfPath(const Layers& layers, const std::string& path) {
    for (const auto& [folder, layer] : layers.layerAt)
        if (path.starts_with(folder + "/")) return layer;
    const auto slash = path.find('/');
    std::string top = path.substr(0, slash);
    if (top == "platform" && slash != std::string::npos) {
        const auto next = path.find('/', slash + 1);
        if (next != std::string::npos) top = path.substr(0, next);
    }
    return top;
}

Layers layersOf(const std::string& cmake) {
    Layers layers;
    std::map<std::string, std::vector<std::string>>& uses = layers.uses;
    const std::regex layerLine(R"(\ntopple_layer\(([a-z0-9]+)([a-z0-9 ]*)\))");
    const std::regex folderLine(R"(\nset\(TOPPLE_FOLDER_([a-z0-9]+) ([a-z0-9/]+)\))");
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), folderLine); it != std::sregex_iterator();
         ++it)
        layers.layerAt[(*it)[2].str()] = (*it)[1].str();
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
        layers.order.push_back(layer);
        if (!fs::is_directory(fs::path(TOPPLE_SOURCE_DIR) / "src/platform" / layer))
            layers.gameFolders.insert(layer);
        for (const std::string& used : uses[layer]) {
            layers.below[layer].insert(used);
            layers.below[layer].insert(layers.below[used].begin(), layers.below[used].end());
        }
        layers.below[layer];
    }
    return layers;
}

// Whether a file of folder ("platform/ui", "level", "planner", "scenes", "bot", "app") may include path.
bool mayInclude(const Layers& layers, const std::string& folder, const std::string& path) {
    if (path.find("..") != std::string::npos) return false;  // past the include roots, anywhere
    const auto slash = path.find('/');
    if (slash == std::string::npos) return true;  // a neighbour or a library header
    if (folder == "app") return true;
    const std::string top = path.starts_with("platform/") ? "platform" : layerOfPath(layers, path);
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
    // The bot's driver plays whole runs: it stands above the scenes, which stand above the game.
    if (top == "bot") return folder == "bot";
    if (folder == "bot") return true;
    if (top == "scenes") return folder == "scenes";
    // The games server reads replays with the engine; the game verifies them in a child process.
    if (folder == "server") return top == "server";
    if (!layers.gameFolders.count(folder)) return true;  // the scenes use every game folder
    // A game folder uses itself and the game folders below it.
    const auto it = layers.below.find(folder);
    return top == folder || (it != layers.below.end() && it->second.count(top) != 0);
}

// The game folders each game folder's files include, as the files stand.
std::map<std::string, std::set<std::string>> includedGameFolders(const Layers& layers, const fs::path& src) {
    std::map<std::string, std::set<std::string>> graph;
    const std::regex quoted(R"re(#\s*include\s*"([a-z0-9/]+/)[^/"]+")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string folder = layerOfPath(layers, fs::relative(entry.path(), src).string());
        if (!layers.gameFolders.count(folder)) continue;
        const std::string text = fileText(entry.path());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), quoted); m != std::sregex_iterator();
             ++m) {
            const std::string used = layerOfPath(layers, (*m)[1].str());
            if (used != folder && layers.gameFolders.count(used)) graph[folder].insert(used);
        }
    }
    return graph;
}

// A cycle of the graph as "a -> b -> a", or empty when it has none.
std::string cycleIn(const std::map<std::string, std::set<std::string>>& graph) {
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::vector<std::string> path;
    std::string found;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        const auto it = graph.find(node);
        if (it != graph.end())
            for (const std::string& next : it->second) {
                if (!found.empty()) break;
                if (state[next] == 1) {
                    for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p)
                        found += *p + " -> ";
                    found += next;
                } else if (state[next] == 0) {
                    visit(next);
                }
            }
        path.pop_back();
        state[node] = 2;
    };
    for (const auto& [node, _] : graph)
        if (found.empty() && state[node] == 0) visit(node);
    return found;
}

std::vector<std::string> againstTheArrows(const Layers& layers, const fs::path& src) {
    std::vector<std::string> offenders;
    const std::regex quoted(R"re(#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const fs::path relative = fs::relative(entry.path(), src);
        const std::string folder = layerOfPath(layers, relative.string());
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
    const Layers layers = layersOf(fileText(fs::path(TOPPLE_SOURCE_DIR) / "CMakeLists.txt"));
    std::set<std::string> folders = {"scenes", "bot"};
    for (const std::string& layer : layers.gameFolders) folders.insert(layer);
    ASSERT_GE(folders.size(), 8u) << "the build's game folder layers were not found";
    for (const std::string& folder : folders) {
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
        if (entry.is_directory() && name != "platform" && name != "scenes" && name != "bot" &&
            name != "app" && name != "server") {
            EXPECT_TRUE(layers.gameFolders.count(name)) << "src/" << name << " has no topple_layer line";
        }
    }
    const auto offenders = againstTheArrows(layers, src);
    EXPECT_TRUE(offenders.empty()) << joined(offenders);
}

// No include anywhere in src/ climbs out of its folder, in either form: a "../" path would pass
// by the include roots that keep the layers apart.
TEST(BoundaryTest, NoIncludeClimbsWithDotDot) {
    const std::regex climbing(R"re(#\s*include\s*[<"][^>"]*\.\.[^>"]*[>"])re");
    std::vector<std::string> offenders;
    const fs::path src = fs::path(TOPPLE_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n)
            if (std::regex_search(line, climbing))
                offenders.push_back(fs::relative(entry.path(), src).string() + ":" + std::to_string(n) +
                                    ": " + line);
    }
    EXPECT_TRUE(offenders.empty()) << joined(offenders);
    for (const char* line : {"#include \"../scenes/SceneKit.h\"", "#include <../level/manager.h>",
                             "# include \"shooting/../scenes/GameRuntime.h\""})
        EXPECT_TRUE(std::regex_search(std::string(line), climbing)) << line;
    EXPECT_FALSE(std::regex_search(std::string("#include \"level/LevelSession.h\""), climbing));
}

// The game folders form no cycle: neither the arrows the build declares (each layer names only
// layers declared before it) nor the includes the files hold.
TEST(BoundaryTest, TheGameFoldersFormNoCycle) {
    const Layers layers = layersOf(fileText(fs::path(TOPPLE_SOURCE_DIR) / "CMakeLists.txt"));
    ASSERT_GE(layers.gameFolders.size(), 7u) << "the build's game folder layers were not found";
    std::set<std::string> declared;
    for (const std::string& layer : layers.order) {
        for (const std::string& used : layers.uses.at(layer))
            EXPECT_TRUE(declared.count(used)) << layer << " uses " << used << ", declared after it";
        declared.insert(layer);
    }
    const auto graph = includedGameFolders(layers, fs::path(TOPPLE_SOURCE_DIR) / "src");
    EXPECT_EQ(cycleIn(graph), "") << "the includes between game folders form a cycle";
    // The check itself, on a graph with a cycle and one without.
    EXPECT_EQ(cycleIn({{"level", {"shooting"}}, {"shooting", {"ads"}}, {"ads", {"level"}}}),
              "ads -> level -> shooting -> ads");
    EXPECT_EQ(cycleIn({{"shooting", {"level"}}, {"ads", {"level", "shooting"}}}), "");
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
        {"level", "level/LevelSession.h", true},
        {"level", "shooting/BallFire.h", false},  // the session lies below the components
        {"shooting", "level/LevelSession.h", true},
        {"destruction", "shooting/SoundManager.h", true},
        {"shooting", "destruction/checkTrigger.h", false},
        {"ads", "level/RewardOffer.h", true},
        {"level", "ads/AdHelper.h", false},
        {"catalogue", "progress/Constantes.h", false},
        {"destruction", "scenes/GameRuntime.h", false},     // the game folders under the scenes
        {"destruction", "../scenes/GameRuntime.h", false},  // nor past the include roots
        {"scenes", "../level/manager.h", false},
        {"app", "../scenes/GameRuntime.h", false},
        {"scenes", "level/manager.h", true},
        {"scenes", "app/Commands.h", false},
        {"app", "scenes/GameRuntime.h", true},
        {"server", "platform/input/Replay.h", true},
        {"server", "level/manager.h", false},
        {"planner", "destruction/completionCollision.h", true},  // the planner judges what falls
        {"destruction", "bot/planner/ShotPlanner.h", false},
        {"planner", "bot/StageBot.h", false},  // the driver stands above the scenes
        {"scenes", "bot/planner/ShotHint.h", true},
        {"scenes", "bot/StageBot.h", false},
        {"bot", "scenes/GameRuntime.h", true},
        {"bot", "bot/planner/ShotPlanner.h", true},
        {"bot", "app/Commands.h", false},
        {"app", "bot/StageBot.h", true},
        {"server", "bot/StageBot.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayInclude(layers, c.folder, c.include), c.allowed) << c.folder << " -> " << c.include;
}
