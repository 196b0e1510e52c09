// Fractured buildings in a real physics world for tests: walls of bricks built in code, copies
// placed under anchors the way a level does, and a hash of where every chunk ended up.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/fracture/BuildingLoader.h"
#include "platform/fracture/BuildingTemplate.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/FractureSystem.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/physics/PhysicsFixture.h"

namespace fracture_test {

using namespace platform;

// A wall of cols x rows boxes standing on y = 0, centred on x = 0 with its front face at z = -brick.z / 2.
// Piece index is row * cols + col; the bottom row rests on the ground; bonds join side and top neighbours.
inline BuildingTemplate wall(int cols, int rows, float strength = 500, Vector3 brick = Vector3(1.0f),
                             float mass = 100) {
    BuildingTemplate t;
    t.name = "wall";
    t.style = "test";
    t.strength = strength;
    t.materials.push_back(BuildingMaterial{"brick", {0.6f, 0.3f, 0.2f}, 100});
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            BuildingPiece p;
            p.name = "brick " + std::to_string(row) + "," + std::to_string(col);
            p.size = {brick.x, brick.y, brick.z};
            p.position = {(static_cast<float>(col) - static_cast<float>(cols - 1) / 2) * brick.x,
                          (static_cast<float>(row) + 0.5f) * brick.y, 0};
            p.mass = mass;
            p.ground = row == 0;
            t.pieces.push_back(p);
            const int i = row * cols + col;
            if (col > 0) t.bonds.push_back({i - 1, i});
            if (row > 0) t.bonds.push_back({i - cols, i});
        }
    return t;
}

class FractureScene : public physics_test::PhysicsScene {
  public:
    FractureScene() : fracture(app.addSystem(std::make_unique<FractureSystem>())) {}

    // The template object, as Resources would hold it: built in a scene that never runs.
    GameObject& makeTemplate(const BuildingTemplate& t) {
        GameObject& root = templates.createObject(t.name);
        BuildingLoader::build(t, root);
        return root;
    }
    // A copy of the template under an anchor at `at`, as the level places buildings.
    FracturedBuilding& place(const GameObject& original, const Vector3& at = Vector3(0.0f)) {
        GameObject& anchor = scene().createObject("anchor");
        anchor.transform().setPosition(at);
        GameObject& copy = scene().instantiate(original, &anchor.transform());
        return *copy.getComponent<FracturedBuilding>();
    }
    FracturedBuilding& place(const BuildingTemplate& t, const Vector3& at = Vector3(0.0f)) {
        return place(makeTemplate(t), at);
    }
    GameObject& ball(const Vector3& at, const Vector3& velocity, float mass, float radius = 0.4f) {
        GameObject& b = sphere("ball", at, radius, mass);
        b.getComponent<Rigidbody>()->setVelocity(velocity);
        return b;
    }

    Scene templates{"templates", false};
    FractureSystem& fracture;
};

inline int detachedCount(const FracturedBuilding& b) {
    return b.chunkCount() - b.attachedCount();
}

// FNV-1a over the exact bits of every chunk's world position and rotation.
inline std::uint64_t poseHash(const FracturedBuilding& b) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int k = 0; k < 4; ++k) {
            h ^= (bits >> (8 * k)) & 0xffu;
            h *= 1099511628211ull;
        }
    };
    for (Chunk* c : b.chunks()) {
        const Vector3 p = c->transform().position();
        const Quaternion q = c->transform().rotation();
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z}) mix(f);
    }
    return h;
}

}  // namespace fracture_test
