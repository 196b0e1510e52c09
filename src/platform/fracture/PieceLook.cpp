// Pieces are drawn by the render layer's MeshRenderer, in their material's colour.
#include "platform/fracture/PieceLook.h"

#include "platform/core/GameObject.h"
#include "platform/fracture/BuildingTemplate.h"
#include "platform/render/MeshRenderer.h"

namespace platform {

void addPieceLook(GameObject& object, const BuildingPiece& piece, const BuildingMaterial& material) {
    auto& mesh = object.addComponent<MeshRenderer>();
    if (piece.shape == PieceShapeKind::Box) {
        mesh.setBox({piece.size[0], piece.size[1], piece.size[2]});
    } else {
        std::vector<Vector3> points;
        points.reserve(piece.points.size());
        for (const auto& p : piece.points) points.emplace_back(p[0], p[1], p[2]);
        mesh.setConvexHull(std::move(points));
    }
    mesh.material.colour = {material.color[0], material.color[1], material.color[2], 1.0f};
    // Glass and metal catch the light; masonry and wood do not.
    mesh.material.roughness = material.name == "glass" || material.name == "steel" ? 0.25f : 0.8f;
}

}  // namespace platform
