// Turns a building template into engine objects: a root with a FracturedBuilding and one
// kinematic chunk per piece, ready to be copied into a level with SceneManager::instantiate.
#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class GameObject;
struct BuildingTemplate;

class BuildingLoader {
  public:
    // Gives root the template's placement, its FracturedBuilding and one child per piece, in
    // piece order. Build into a scene that does not run (templates); copies then run.
    static void build(const BuildingTemplate& building, GameObject& root);
    // The Resources loader of "topple-building" files: false after one error line naming the
    // file and field.
    static bool load(const nlohmann::json& file, std::string_view fileName, GameObject& root);
};

// Registers the fracture layer's template loaders with Resources; call once at start.
void registerFractureLoaders();

}  // namespace platform
