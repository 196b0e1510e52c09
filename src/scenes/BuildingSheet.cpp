// The contact sheet of the buildings: all of them at their real size in rows of nine, so that two
// that a player would take for one another stand out when the picture is looked at.
#include "scenes/BuildingSheet.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "scenes/SceneKit.h"

namespace topple {

using namespace platform;

namespace {
constexpr int buildingCount = 54;
constexpr int columns = 9;
constexpr float columnWidth = 24.0f;  // the widest building is 18 m
constexpr float labelRoom = 7.0f;     // below each row, for the captions

// Height in metres of a building standing at the origin, from its pieces' colliders.
float heightOf(const GameObject& building) {
    float top = 0;
    for (int k = 0; k < building.transform().childCount(); ++k)
        if (const auto* collider = building.transform().child(k)->gameObject().getComponent<Collider>())
            top = std::max(top, collider->bounds().max.y);
    return top;
}
}  // namespace

void buildBuildingSheet(Scene& scene) {
    RenderSettings& look = RenderSettings::current();
    look = RenderSettings{};
    look.fogStrength = 0;
    look.ambientIntensity = 0.7f;  // as in the level scene

    GameObject& cameraObject = scene.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.setOrthographic(true);
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 2000.0f;
    camera.backgroundColor = {0.80f, 0.86f, 0.92f, 1};
    const Quaternion view = eulerDegrees({9.0f, 10.0f, 0.0f});  // the level camera's angle
    cameraObject.transform().setPositionAndRotation(Vector3(0), view);
    const Vector3 right = view * Vector3(1, 0, 0), up = view * Vector3(0, 1, 0),
                  forward = view * Vector3(0, 0, 1);

    // Every building stands at the origin first, to be measured; then it moves to its cell.
    std::array<GameObject*, buildingCount> anchors{};
    std::array<std::string, buildingCount> names{};
    const int rows = (buildingCount + columns - 1) / columns;
    std::vector<float> rowHeight(rows, 10.0f);
    for (int n = 0; n < buildingCount; ++n) {
        anchors[n] = &scene.createObject("Building" + std::to_string(n));
        GameObject* model = Resources::load("Buildings/" + std::to_string(n));
        if (!model) continue;
        GameObject& copy = SceneManager::instantiate(*model, &anchors[n]->transform());
        const auto file = Resources::loadJson("Buildings/" + std::to_string(n));
        names[n] = file && file->contains("name") && (*file)["name"].is_string()
                       ? (*file)["name"].get<std::string>()
                       : "?";
        rowHeight[n / columns] = std::max(rowHeight[n / columns], heightOf(copy) + 3.0f);
    }
    float sheetHeight = 0;
    for (float h : rowHeight) sheetHeight += h + labelRoom;
    const float sheetWidth = columns * columnWidth;

    // The camera frames the whole sheet; its centre is the origin of the camera's plane.
    const float aspect = camera.aspect();
    camera.orthographicSize = 0.51f * std::max(sheetHeight, sheetWidth / aspect);
    const float halfHeight = camera.orthographicSize, halfWidth = halfHeight * aspect;

    Transform& root = kit::canvas(scene, "Canvas").transform();
    float rowBase = 0.5f * sheetHeight;  // from the top down, in the camera's plane
    for (int r = 0; r < rows; ++r) {
        rowBase -= rowHeight[r];
        for (int c = 0; c < columns; ++c) {
            const int n = r * columns + c;
            if (n >= buildingCount) break;
            const float x = (c + 0.5f - 0.5f * columns) * columnWidth;
            // Each building's foot sits on the screen where its cell's foot is, at one depth for all.
            anchors[n]->transform().setPosition(right * x + up * rowBase + forward * 150.0f);
            const std::string caption =
                std::to_string(n) + " " + (names[n].empty() ? "(does not load)" : names[n]);
            kit::label(scene, root,
                       {.name = "Caption" + std::to_string(n),
                        .text = caption,
                        .anchor = {0.5f + x / (2 * halfWidth), 0.5f + (rowBase - 2.5f) / (2 * halfHeight)},
                        .size = {160, 12},
                        .fontSize = 7,
                        .colour = {0.1f, 0.1f, 0.12f, 1}});
        }
        rowBase -= labelRoom;
    }
}

}  // namespace topple
