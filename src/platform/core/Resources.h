// Assets by path under one asset root, e.g. load("Buildings/17") reads Buildings/17.json.
// Paths cannot leave the root; a missing or malformed file returns nothing and logs one line.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

class GameObject;
class Scene;

class Resources {
  public:
    // Builds a template object from a parsed file; returns false after logging what is wrong.
    using TemplateLoader =
        std::function<bool(const nlohmann::json& file, std::string_view fileName, GameObject& root)>;

    // The running application's asset root, its loaders and its templates: each run starts with
    // the default root, no loader and an empty cache.
    static void setRoot(std::filesystem::path root);
    // The folder the run chose with setRoot, else the first of AssetFolder's places that holds the assets.
    static std::filesystem::path root();

    // The file for an asset path with the given extension, confined to the root.
    static std::optional<std::filesystem::path> resolve(std::string_view path, std::string_view extension);
    static std::optional<nlohmann::json> loadJson(std::string_view path);
    // A template object (not in any running scene) built by the loader registered for the file's
    // "format" field; cached by path. Null, with one error line, when it cannot be made.
    static GameObject* load(std::string_view path);
    static void registerLoader(std::string format, TemplateLoader loader);
    // Drops every cached template of the run (the application does this when it ends).
    static void clearCache();
};

}  // namespace platform
