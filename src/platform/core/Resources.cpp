// Asset lookup confined to the asset root, and the template cache.
#include "platform/core/Resources.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/AssetFolder.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// A run's assets: its root when set, the loaders its owner registered, its templates. Each
// application starts with none of another's.
struct RunAssets {
    std::optional<fs::path> root;
    std::map<std::string, Resources::TemplateLoader, std::less<>> loaders;
    // Stays null until the first load that gets as far as a known loader, and again after
    // clearCache.
    std::unique_ptr<Scene> templates;
    // Plain pointers to objects that the templates scene owns, so the entries must go whenever
    // that scene does.
    std::map<std::string, GameObject*, std::less<>> cache;
};
// Needs a running application. Functions that may be called without one, root() and clearCache(),
// test Application::exists() before they come here.
RunAssets& assets() {
    return Application::running("the asset registry").values().get<RunAssets>();
}
std::map<std::string, Resources::TemplateLoader, std::less<>>& loaders() {
    return assets().loaders;
}
std::unique_ptr<Scene>& templateScene() {
    return assets().templates;
}
std::map<std::string, GameObject*, std::less<>>& cache() {
    return assets().cache;
}

fs::path defaultRoot() {
    if (auto found = AssetFolder::find()) return *found;
    // None holds them: the first place looked at, so that each missing file names a folder.
    const auto places = AssetFolder::places();
    return places.empty() ? fs::path("assets") : places.front().folder;
}

// Judges the text alone, before the disk is touched: "Buildings/17" passes, while "", "/x", "a\b"
// and "a/../b" are refused.
bool isSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    // Whole parts are compared, so a name that merely contains dots, such as "a..b", is allowed.
    for (const auto& part : fs::path(path))
        if (part == ".." || part == ".") return false;
    return true;
}
}  // namespace

// Applies to later lookups. Templates already cached stay as they are, because the cache is keyed
// by asset path and not by root.
void Resources::setRoot(fs::path root) {
    assets().root = std::move(root);
}

fs::path Resources::root() {
    if (!Application::exists()) return defaultRoot();
    const auto& chosen = assets().root;
    return chosen ? *chosen : defaultRoot();
}

std::optional<fs::path> Resources::resolve(std::string_view path, std::string_view extension) {
    const std::string shown = std::string(path) + std::string(extension);
    if (!isSafeRelative(path)) {
        Log::error("Resources: '" + shown + "' is not a path inside the asset folder");
        return std::nullopt;
    }
    // The error_code overloads turn a file system failure into a logged refusal instead of an
    // exception.
    std::error_code ec;
    const fs::path assetRoot = root();
    // The root is made canonical too; otherwise a root that is itself reached through a link would
    // not compare as the parent of its own files.
    const fs::path base = fs::weakly_canonical(assetRoot, ec);
    // The weak form accepts a path whose end does not exist, so a missing file gets as far as the
    // "no such asset" message below.
    const fs::path file = fs::weakly_canonical(assetRoot / (std::string(path) + std::string(extension)), ec);
    // A link inside the asset folder must not lead out of it either.
    const auto rel = file.lexically_relative(base);
    // With base /data/assets, a link to /data/x.json gives "../x.json", whose first part is "..".
    // An empty result means that no relative path exists between the two.
    if (ec || rel.empty() || *rel.begin() == "..") {
        Log::error("Resources: '" + shown + "' leads outside the asset folder");
        return std::nullopt;
    }
    if (!fs::is_regular_file(file, ec)) {
        Log::error("Resources: " + shown + ": no such asset in " + assetRoot.string());
        return std::nullopt;
    }
    return file;
}

std::optional<nlohmann::json> Resources::loadJson(std::string_view path) {
    const auto file = resolve(path, ".json");
    if (!file) return std::nullopt;
    // No asset comes near this; a bigger file is a mistake, not something to read into memory.
    constexpr std::uintmax_t maxBytes = 16 * 1024 * 1024;
    std::error_code ec;
    // A file of exactly maxBytes is still read. When the size cannot be had, the read below
    // decides.
    if (const auto size = fs::file_size(*file, ec); !ec && size > maxBytes) {
        Log::error("Resources: " + std::string(path) + ".json: " + std::to_string(size) +
                   " bytes, more than an asset may hold (" + std::to_string(maxBytes) + ")");
        return std::nullopt;
    }
    std::ifstream in(*file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A file that could not be opened stops here. An empty one goes on and is refused by the
    // parser as invalid JSON.
    if (!in.good() && !in.eof()) {
        Log::error("Resources: " + std::string(path) + ".json: cannot be read");
        return std::nullopt;
    }
    auto parsed = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        Log::error("Resources: " + std::string(path) + ".json: not valid JSON");
        return std::nullopt;
    }
    return parsed;
}

// A failure is not cached, so asking again for a bad path reads the file and logs again.
GameObject* Resources::load(std::string_view path) {
    // The same object comes back on each hit, so a change made to it shows to whoever loads the
    // path later.
    if (auto hit = cache().find(path); hit != cache().end()) return hit->second;
    const auto json = loadJson(path);
    if (!json) return nullptr;
    const std::string fileName = std::string(path) + ".json";
    // A top-level array or number has no fields; end() stands for "not found" and the test below
    // refuses it with the same message as a missing field.
    const auto formatField = json->is_object() ? json->find("format") : json->end();
    if (!json->is_object() || formatField == json->end() || !formatField->is_string()) {
        Log::error("Resources: " + fileName + ": format: missing or not a string");
        return nullptr;
    }
    const auto loader = loaders().find(formatField->get<std::string>());
    if (loader == loaders().end()) {
        Log::error("Resources: " + fileName + ": format: no loader for '" + formatField->get<std::string>() +
                   "'");
        return nullptr;
    }
    // With runs false, beginRunning leaves this scene alone, so the components of a template are
    // not awoken, started or updated in it.
    if (!templateScene()) templateScene() = std::make_unique<Scene>("Resources", /*runs=*/false);
    // The object is named after the last part of the path: "Buildings/17" gives "17", and a path
    // without a slash is used whole.
    const auto slash = path.rfind('/');
    GameObject& root = templateScene()->createObject(
        std::string(slash == std::string_view::npos ? path : path.substr(slash + 1)));
    if (!loader->second(*json, fileName, root)) {
        // destroy only marks the half-built tree; removeDestroyed frees it at once, so a refused
        // file leaves nothing in the template scene.
        templateScene()->destroy(root);
        templateScene()->removeDestroyed();
        return nullptr;
    }
    cache().emplace(std::string(path), &root);
    return &root;
}

// A second loader for the same format replaces the first; templates already cached are not
// rebuilt.
void Resources::registerLoader(std::string format, TemplateLoader loader) {
    loaders()[std::move(format)] = std::move(loader);
}

void Resources::clearCache() {
    if (!Application::exists()) return;
    // The pointers are dropped before the scene that owns their objects. Pointers that load handed
    // out earlier are invalid after this.
    cache().clear();
    templateScene().reset();
}

}  // namespace platform
