// Building templates as objects: placement, chunks with kinematic bodies and colliders, bonds.
#include "platform/fracture/BuildingLoader.h"

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/fracture/BuildingTemplate.h"
#include "platform/fracture/Chunk.h"
#include "platform/fracture/FracturedBuilding.h"
#include "platform/fracture/PieceLook.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/ConvexCollider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {
// Turns a parsed building template into engine objects. load() parses the JSON and hands the
// result to build(), which places the root, gives it a FracturedBuilding with the piece count,
// bonds and ground flags, then adds one child per piece. The index given to each Chunk is the
// piece's place in the template, the same numbering the bonds use, so the order of the pieces has
// to be kept throughout.
Vector3 vec(const std::array<float, 3>& a) {
    return {a[0], a[1], a[2]};
}
// Files store quaternions as x, y, z, w.
Quaternion quat(const std::array<float, 4>& q) {
    // Quaternion takes w first, so a file's [0, 0, 0, 1] becomes Quaternion(1, 0, 0, 0), no
    // rotation.
    return Quaternion(q[3], q[0], q[1], q[2]);
}
}  // namespace

void BuildingLoader::build(const BuildingTemplate& building, GameObject& root) {
    Transform& t = root.transform();
    t.setLocalPosition(vec(building.placement.position));
    t.setLocalRotation(quat(building.placement.rotation));
    t.setLocalScale(vec(building.placement.scale));

    // Entry i belongs to the piece whose chunk gets index i below.
    std::vector<bool> ground;
    ground.reserve(building.pieces.size());
    for (const BuildingPiece& p : building.pieces) ground.push_back(p.ground);
    root.addComponent<FracturedBuilding>(static_cast<int>(building.pieces.size()), building.bonds, ground,
                                         building.strength);

    Scene& scene = root.scene();
    for (size_t i = 0; i < building.pieces.size(); ++i) {
        const BuildingPiece& p = building.pieces[i];
        // As a child of the root, the piece reads its position and rotation in the root's frame.
        GameObject& o = scene.createObject(p.name, &t);
        o.setTag("Bullet");
        o.transform().setLocalPosition(vec(p.position));
        o.transform().setLocalRotation(quat(p.rotation));
        // Body settings before the collider, so a copy enters the world once, already kinematic.
        auto& body = o.addComponent<Rigidbody>();
        body.setKinematic(true);
        body.setMass(p.mass);
        if (p.shape == PieceShapeKind::Box) {
            o.addComponent<BoxCollider>(vec(p.size));
        } else {
            std::vector<Vector3> points;
            points.reserve(p.points.size());
            for (const auto& q : p.points) points.push_back(vec(q));
            o.addComponent<ConvexCollider>(std::move(points));
        }
        o.addComponent<Chunk>(static_cast<int>(i));
        // A negative material turns into a huge size_t, so the one comparison below rules it out
        // too; such a piece is built without a look.
        const auto m = static_cast<size_t>(p.material);
        if (m < building.materials.size()) addPieceLook(o, p, building.materials[m]);
    }
}

bool BuildingLoader::load(const nlohmann::json& file, std::string_view fileName, GameObject& root) {
    // parse() names the file and the faulty field in its one error line.
    const auto building = BuildingTemplate::parse(file, fileName);
    // Nothing is built before parsing succeeds, so a refused file leaves root as it was.
    if (!building) return false;
    build(*building, root);
    return true;
}

void registerFractureLoaders() {
    Resources::registerLoader(BuildingTemplate::formatName, &BuildingLoader::load);
}

}  // namespace platform
